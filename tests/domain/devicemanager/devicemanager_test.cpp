#include "managerrig.h"

#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/presettree/dpreset.h>
#include <domain/resources/deviceresourcestate.h>
#include <domain/sync/syncmanageramp.h>
#include <domain/sync/syncmanageramp2.h>
#include <domain/sync/syncmanagerspeaker.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <tests/base/devices/loopbackdevices.h>
#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/fakedevice/ptydevice.h>
#include <tests/fakedevice/slipfront.h>
#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Lzl::AbstractSyncManager;
using Lzl::DeviceManager;
using ZkTest::LoopbackDevices;
using ZkTest::ManagerRig;
using ZkTest::recordOfType;
using ZkTest::waitUntil;

constexpr quint32 firstId = 0x7A000;
constexpr int waitMs = 8000;

PresetTypeId workingPresetType(const AbstractSyncManager *manager)
{
    if (auto *amp = qobject_cast<const Lzl::SyncManagerAmp *>(manager))
        return DeviceConfigRepo::presetTypeId(amp->workingPreset());
    if (auto *amp2 = qobject_cast<const Lzl::SyncManagerAmp2 *>(manager))
        return DeviceConfigRepo::presetTypeId(amp2->workingPreset());
    if (auto *speaker = qobject_cast<const Lzl::SyncManagerSpeaker *>(manager))
        return DeviceConfigRepo::presetTypeId(speaker->workingPreset());
    return PresetTypeId{0};
}

// ---------------------------------------------------------------------------------------------
// Registration, with devices injected as the simulated-device controls do.

class DeviceRegistrationTest : public ShippedRepoTest
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<DeviceManager>(s_repo, QHostAddress::LocalHost);
        found = std::make_unique<QSignalSpy>(manager.get(), &DeviceManager::deviceFound);
    }
    void TearDown() override
    {
        // Requests of the sync managers end against their devices before either goes.
        manager->stopAllConnections();
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        manager.reset();
        devices.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ZkTest::ScriptedMockDevice *mockOfType(quint16 type)
    {
        const DeviceData data({recordOfType(type)});
        devices.push_back(std::make_unique<ZkTest::ScriptedMockDevice>(data));
        // As a simulated device brings its own preset list syncer.
        ZkTest::ScriptedMockDevice *device = devices.back().get();
        device->setPresetListSyncer(manager->buildPresetListSyncer(device, data));
        return device;
    }

    std::vector<std::unique_ptr<ZkTest::ScriptedMockDevice>> devices;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<QSignalSpy> found;
};

TEST_F(DeviceRegistrationTest, syncManagerAndWorkingPresetFollowTheDeviceType)
{
    struct Case
    {
        quint16 type;
        const char *syncManagerClass; // null: none
        int presetType;
        bool resourceState;
    };
    const Case cases[] = {
        {130, "Lzl::SyncManagerAmp", 6501, false},
        {176, "Lzl::SyncManagerAmp2", 4001, true},
        {273, "Lzl::SyncManagerSpeaker", 252, false},
        {257, "Lzl::SyncManagerSpeaker", 251, false},
        {64, nullptr, 0, false},
        {134, nullptr, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Device *device = mockOfType(c.type);
        const qsizetype before = found->size();
        manager->injectDevice(device);
        ASSERT_EQ(found->size(), before + 1);
        EXPECT_EQ(found->last().at(0).value<Device *>(), device);

        AbstractSyncManager *syncer = manager->syncerForDevice(device);
        if (!c.syncManagerClass) {
            EXPECT_EQ(syncer, nullptr);
            EXPECT_EQ(manager->userPresetListModelForDevice(device), nullptr);
        } else {
            ASSERT_NE(syncer, nullptr);
            EXPECT_STREQ(syncer->metaObject()->className(), c.syncManagerClass);
            EXPECT_EQ(syncer->device(), device);
            EXPECT_EQ(syncer->parent(), manager.get());
            EXPECT_EQ(toInt(workingPresetType(syncer)), c.presetType);
        }
        EXPECT_EQ(manager->resourceStateForDevice(device) != nullptr, c.resourceState);
        EXPECT_EQ(qobject_cast<PresetListSyncerAmp2 *>(device->presetListSyncer()) != nullptr,
                  c.type == 176);
    }
    // Injected devices have no unique-id entry.
    EXPECT_EQ(manager->deviceForUniqueId(devices.front()->uniqueId()), nullptr);
}

TEST_F(DeviceRegistrationTest, secondAnnouncementMakesNothingNew)
{
    Device *device = mockOfType(176);
    manager->injectDevice(device);
    AbstractSyncManager *first = manager->syncerForDevice(device);
    Lzl::DeviceResourceState *state = manager->resourceStateForDevice(device);
    manager->injectDevice(device);

    EXPECT_EQ(found->size(), 2);
    EXPECT_EQ(manager->syncerForDevice(device), first);
    EXPECT_EQ(manager->resourceStateForDevice(device), state);
    EXPECT_EQ(manager->linkInterests().size(), 1u);
    EXPECT_EQ(manager->findChildren<AbstractSyncManager *>().size(), 1);
}

TEST_F(DeviceRegistrationTest, basicCategoriesApplyToLaterSyncManagersOnly)
{
    Device *early = mockOfType(130);
    manager->injectDevice(early);
    manager->setBasicSyncCategories(
        {AbstractSyncManager::DeviceDataLink, AbstractSyncManager::PresetListLink});
    Device *late = mockOfType(130);
    manager->injectDevice(late);

    ASSERT_EQ(manager->linkInterests().size(), 2u);
    const auto &interests = manager->linkInterests();
    EXPECT_EQ(interests[0].manager(), manager->syncerForDevice(early));
    EXPECT_TRUE(interests[0].categories().contains(AbstractSyncManager::PulserLink));
    EXPECT_EQ(interests[1].manager(), manager->syncerForDevice(late));
    EXPECT_FALSE(interests[1].categories().contains(AbstractSyncManager::PulserLink));
    EXPECT_TRUE(interests[1].categories().contains(AbstractSyncManager::DeviceDataLink));
}

TEST_F(DeviceRegistrationTest, resourceStateIsDecidedAtTheFirstAnnouncement)
{
    auto *device = mockOfType(130);
    manager->injectDevice(device);
    // The device now claims the Amp2 type, which supports custom controllers.
    device->setDeviceData(DeviceData({recordOfType(176)}));
    manager->injectDevice(device);
    EXPECT_EQ(manager->resourceStateForDevice(device), nullptr);
    EXPECT_STREQ(manager->syncerForDevice(device)->metaObject()->className(),
                 "Lzl::SyncManagerAmp");
}

// ---------------------------------------------------------------------------------------------
// Discovery over UDP on loopback.

class DeviceManagerUdpTest : public ShippedRepoTest
{
protected:
    void TearDown() override
    {
        if (rig)
            rig->drain();
        rig.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void makeRig(LoopbackDevices &fakes,
                 int retryMs = DeviceManager::defaultDataRetryMs,
                 int pollMs = 60000)
    {
        rig = std::make_unique<ManagerRig>(s_repo, fakes.programAddress, fakes.port, retryMs, pollMs);
    }

    std::unique_ptr<ManagerRig> rig;
};

TEST_F(DeviceManagerUdpTest, everyAnsweringDeviceIsReadOnceAndRegistered)
{
    LoopbackDevices fakes(41, 3, firstId);
    fakes.answerDeviceData(0, recordOfType(130));
    fakes.answerDeviceData(1, recordOfType(176));
    fakes.answerDeviceData(2, recordOfType(64));
    ASSERT_TRUE(fakes.bind());
    makeRig(fakes);
    rig->startIp(fakes.addresses);

    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 3; }, waitMs));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId + i);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->parent(), rig->manager.get());
        EXPECT_EQ(device->connectionInfo().ip, fakes.addresses.at(i));
        EXPECT_TRUE(device->isOnline());
        EXPECT_EQ(device->nComponents(), 1);
        EXPECT_NE(device->presetListSyncer(), nullptr);
        EXPECT_EQ(rig->manager->lastIpOf(device), fakes.addresses.at(i));
    }
    EXPECT_NE(rig->manager->syncerForDevice(rig->manager->deviceForUniqueId(firstId)), nullptr);
    EXPECT_NE(rig->manager->syncerForDevice(rig->manager->deviceForUniqueId(firstId + 1)), nullptr);
    EXPECT_EQ(rig->manager->syncerForDevice(rig->manager->deviceForUniqueId(firstId + 2)), nullptr);
    // Every device announced itself once: no second read started a second registration.
    QSet<Device *> announced;
    for (const QList<QVariant> &signal : std::as_const(*rig->found))
        announced.insert(signal.at(0).value<Device *>());
    EXPECT_EQ(announced.size(), 3);
}

TEST_F(DeviceManagerUdpTest, deviceClaimingNoComponentsGetsOne)
{
    LoopbackDevices fakes(42, 1, firstId);
    // Above 255 the device's own claim counts, and this one claims none.
    fakes.answerDeviceData(0, recordOfType(273, 0));
    ASSERT_TRUE(fakes.bind());
    makeRig(fakes);
    ZkTest::LogCapture log;
    rig->startIp(fakes.addresses);

    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 1; }, waitMs));
    DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->nComponents(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("claims to have 0 components! Assuming 1")));
}

TEST_F(DeviceManagerUdpTest, readAnsweredUnderAnotherIdIsRetriedEveryThreeSeconds)
{
    // Another device (type 64: no sync manager, so no reads of its own) holds the address
    // under which the device is reported.
    LoopbackDevices fakes(43, 1, firstId + 1);
    fakes.answerDeviceData(0, recordOfType(64));
    ASSERT_TRUE(fakes.bind());
    makeRig(fakes);
    rig->startIp(fakes.addresses);
    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 1; }, waitMs));
    ASSERT_TRUE(fakes.idle(rig->manager->ipExchanger()));

    const auto dataReads = [&] {
        return fakes.receivedCount(0, int(V2MsgType::DeviceData), true);
    };
    const int before = dataReads();
    ZkTest::LogCapture log;
    rig->manager->registerNewProtocol(fakes.addresses.at(0), firstId, 1);
    ASSERT_TRUE(waitUntil([&] { return dataReads() >= before + 1; }, waitMs));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return dataReads() >= before + 2; }, waitMs));
    const qint64 firstRetryMs = clock.restart();
    ASSERT_TRUE(waitUntil([&] { return dataReads() >= before + 3; }, waitMs));
    const qint64 secondRetryMs = clock.elapsed();
    EXPECT_NEAR(double(firstRetryMs), 3000.0, 400.0);
    EXPECT_NEAR(double(secondRetryMs), 3000.0, 400.0);
    EXPECT_TRUE(log.contains(QStringLiteral("Is there an IP conflict?")));
    EXPECT_TRUE(rig->manager->isUninitialised(firstId));
    EXPECT_EQ(rig->manager->deviceForUniqueId(firstId), nullptr);
    EXPECT_EQ(rig->found->size(), 1);

    // The conflict ends: the device itself answers there now and is initialised.
    fakes.engines[0]->setUniqueId(firstId);
    fakes.answerDeviceData(0, recordOfType(130));
    ASSERT_TRUE(waitUntil([&] { return rig->manager->deviceForUniqueId(firstId); }, waitMs));
    EXPECT_EQ(rig->manager->deviceForUniqueId(firstId)->connectionInfo().ip, fakes.addresses.at(0));
}

TEST_F(DeviceManagerUdpTest, readOfAnUninitialisedDeviceGoesToItsNewestAddress)
{
    LoopbackDevices fakes(44, 1, firstId);
    fakes.refuseDeviceData(0);
    ASSERT_TRUE(fakes.bind());
    makeRig(fakes, 60000, 200);
    QSignalSpy started(rig->manager->ipExchanger(), &IpDataExchanger::newProtocolStarted);
    rig->startIp(fakes.addresses);
    ASSERT_TRUE(started.wait(waitMs));
    ASSERT_TRUE(waitUntil(
        [&] { return fakes.receivedCount(0, int(V2MsgType::DeviceData), true) >= 1; }, waitMs));
    ASSERT_TRUE(fakes.idle(rig->manager->ipExchanger()));
    EXPECT_TRUE(rig->manager->isUninitialised(firstId));

    // The device now answers elsewhere, and discovery finds it there.
    const QHostAddress moved = ZkTest::ownLoopback(44, 60);
    fakes.answerDeviceData(0, recordOfType(130));
    ASSERT_TRUE(fakes.moveDevice(0, moved));
    rig->manager->ipExchanger()->setWatchlist(fakes.addresses);

    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 1; }, waitMs));
    DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->connectionInfo().ip, moved);
    EXPECT_EQ(rig->manager->lastIpOf(device), moved);
}

TEST_F(DeviceManagerUdpTest, knownDeviceMovesOnlyWhenTheNewAddressConfirmsItsId)
{
    LoopbackDevices fakes(45, 2, firstId);
    fakes.answerDeviceData(0, recordOfType(130));
    fakes.answerDeviceData(1, recordOfType(130));
    ASSERT_TRUE(fakes.bind());
    makeRig(fakes, DeviceManager::defaultDataRetryMs, 200);
    rig->startIp(fakes.addresses);
    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 2; }, waitMs));
    DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId);
    AbstractSyncManager *syncer = rig->manager->syncerForDevice(device);
    const QHostAddress home = fakes.addresses.at(0);

    {
        // A stale report puts the device under the other device's address.
        ZkTest::LogCapture log;
        rig->manager->onOnlineStateChanged(fakes.addresses.at(1), firstId, 1, true);
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("not moved")); }, waitMs));
        EXPECT_EQ(device->connectionInfo().ip, home);
        EXPECT_EQ(rig->manager->lastIpOf(device), home);
        EXPECT_TRUE(device->isOnline());
        // The other device keeps its own object.
        EXPECT_EQ(rig->manager->deviceForUniqueId(firstId + 1)->connectionInfo().ip,
                  fakes.addresses.at(1));
    }
    {
        // The device really moves: the read from there confirms it, and the move is logged.
        const QHostAddress moved = ZkTest::ownLoopback(45, 70);
        ZkTest::LogCapture log(QStringLiteral("zk.domain.devicemanager.info=true"));
        ASSERT_TRUE(fakes.moveDevice(0, moved));
        rig->manager->ipExchanger()->setWatchlist(fakes.addresses);
        ASSERT_TRUE(waitUntil([&] { return device->connectionInfo().ip == moved; }, waitMs));
        EXPECT_TRUE(log.contains(QStringLiteral("moved: %1 -> %2")
                                     .arg(home.toString(), moved.toString())));
        EXPECT_EQ(rig->manager->lastIpOf(device), moved);
        EXPECT_EQ(rig->manager->deviceForUniqueId(firstId), device);
        EXPECT_EQ(rig->manager->syncerForDevice(device), syncer);
        EXPECT_EQ(rig->found->size(), 2);
    }
}

TEST_F(DeviceManagerUdpTest, unsupportedProtocolVersionCreatesNothing)
{
    LoopbackDevices fakes(46, 1, firstId);
    ASSERT_TRUE(fakes.bind());
    makeRig(fakes);
    ZkTest::LogCapture log;
    rig->manager->registerNewProtocol(fakes.addresses.at(0), firstId, 0);
    rig->manager->onOnlineStateChanged(fakes.addresses.at(0), firstId, 0, true);
    QTest::qWait(100);
    EXPECT_FALSE(rig->manager->isUninitialised(firstId));
    EXPECT_EQ(rig->manager->findChildren<DirectlyConnectedDevice *>().size(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("registerNewProtocol: Ignoring unsupported pv# 0")));
    EXPECT_EQ(fakes.engines[0]->received().size(), 0);
}

// ---------------------------------------------------------------------------------------------
// Serial ports: the poll, and devices on a pseudo-terminal speaking SLIP.

struct DualHomedDevice;

class DeviceManagerSerialTest : public ShippedRepoTest
{
protected:
    void TearDown() override
    {
        if (rig)
            rig->drain();
        rig.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void findOnTheNetwork(DualHomedDevice &dual);

    std::unique_ptr<ManagerRig> rig;
};

TEST_F(DeviceManagerSerialTest, onlyOurUsbIdsQualifyAndTtyUsbNamesAreSkipped)
{
    auto ports = std::make_shared<ZkTest::AnnouncedPortLister>();
    ports->ports = {
        SerialPortRef::fromPath(QStringLiteral("/dev/cu.usbmodem1"), 0x1FC9, 0x80DD),
        SerialPortRef::fromPath(QStringLiteral("/dev/tty.usbmodem1"), 0x1FC9, 0x80DD),
        SerialPortRef::fromPath(QStringLiteral("/dev/ttyACM0"), 0x1FC9, 0x80DD),
        SerialPortRef::fromPath(QStringLiteral("/dev/ttyACM1"), 0x1FC9, 0x80DE),
        SerialPortRef::fromPath(QStringLiteral("/dev/ttyUSB0"), 0x0403, 0x80DD),
        SerialPortRef::fromPath(QStringLiteral("/dev/ttyS0")),
    };
    DeviceManager::Transports transports;
    transports.portLister = ports;
    DeviceManager manager(s_repo, QHostAddress::LocalHost, transports);
    const QList<SerialPortRef> expected{ports->ports.at(0), ports->ports.at(2)};
    EXPECT_EQ(manager.pollSerialPorts(), expected);
}

TEST_F(DeviceManagerSerialTest, reorderedPortListIsAnnouncedButQueriesNothing)
{
    rig = std::make_unique<ManagerRig>(s_repo, ZkTest::ownLoopback(47, 1), 0);
    // Paths with nothing behind them: each read fails, which the test counts.
    const SerialPortRef a = ZkTest::devicePort(QStringLiteral("/nonexistent/zk-a"));
    const SerialPortRef b = ZkTest::devicePort(QStringLiteral("/nonexistent/zk-b"));
    QSignalSpy changed(rig->manager.get(), &DeviceManager::activeSerialPortsChanged);
    QSignalSpy initFailed(rig->manager.get(), &DeviceManager::deviceInitFailed);
    ZkTest::LogCapture log;
    rig->ports->ports = {a, b};
    rig->manager->initSerialPolling();
    ASSERT_TRUE(waitUntil([&] { return initFailed.size() == 2; }, waitMs));
    EXPECT_EQ(changed.size(), 1);

    rig->ports->ports = {b, a};
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 2; }, 2000));
    QTest::qWait(2 * DeviceManager::serialPollMs);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(rig->manager->activeSerialPorts(), (QList<SerialPortRef>{b, a}));
    EXPECT_EQ(initFailed.size(), 2);
}

// One fake device reached both over UDP on loopback and over a pseudo-terminal.
struct DualHomedDevice
{
    DualHomedDevice()
        : fakes(48, 1, firstId)
    {
        fakes.answerDeviceData(0, recordOfType(130));
    }

    LoopbackDevices fakes;
    FakeDevice::PtyPair pty;
    std::unique_ptr<FakeDevice::SlipFront> line;

    void plugIn() { line = std::make_unique<FakeDevice::SlipFront>(pty.master(), fakes.engines[0].get()); }
    SerialPortRef port() const { return ZkTest::devicePort(pty.slavePath()); }
};

// Polls both roads while the device is reachable over the network only, until it is found.
void DeviceManagerSerialTest::findOnTheNetwork(DualHomedDevice &dual)
{
    ASSERT_TRUE(dual.pty.isValid());
    ASSERT_TRUE(dual.fakes.bind());
    rig = std::make_unique<ManagerRig>(s_repo, dual.fakes.programAddress, dual.fakes.port);
    rig->manager->initSerialPolling();
    rig->startIp(dual.fakes.addresses);
    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 1; }, waitMs));
}

TEST_F(DeviceManagerSerialTest, networkDeviceMovesToUsbAndBackKeepingItsObjectAndSyncManager)
{
    DualHomedDevice dual;
    ASSERT_NO_FATAL_FAILURE(findOnTheNetwork(dual));
    DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId);
    ASSERT_NE(device, nullptr);
    AbstractSyncManager *syncer = rig->manager->syncerForDevice(device);
    ASSERT_NE(syncer, nullptr);

    dual.plugIn();
    rig->ports->ports = {dual.port()};
    ASSERT_TRUE(waitUntil([&] { return device->connectionInfo().isSerial(); }, waitMs));
    EXPECT_EQ(device->connectionInfo().serialPort, dual.port());
    EXPECT_EQ(rig->manager->deviceForUniqueId(firstId), device);
    EXPECT_EQ(rig->manager->syncerForDevice(device), syncer);
    EXPECT_EQ(rig->found->size(), 1);
    EXPECT_TRUE(device->isOnline());
    EXPECT_EQ(rig->manager->findChildren<DirectlyConnectedDevice *>().size(), 1);
    // Requests of the device now travel the serial line.
    const int framesBefore = dual.line->framesReceived();
    device->reloadDeviceData();
    EXPECT_TRUE(waitUntil([&] { return dual.line->framesReceived() > framesBefore; }, waitMs));

    rig->ports->ports.clear();
    ASSERT_TRUE(waitUntil([&] { return !device->connectionInfo().isSerial(); }, waitMs));
    EXPECT_EQ(device->connectionInfo().ip, dual.fakes.addresses.at(0));
    EXPECT_TRUE(device->isOnline());
    EXPECT_EQ(rig->manager->syncerForDevice(device), syncer);
    EXPECT_EQ(rig->found->size(), 1);
}

TEST_F(DeviceManagerSerialTest, usbOnlyDeviceIsRegisteredAndGoesOfflineWhenUnplugged)
{
    DualHomedDevice dual;
    ASSERT_TRUE(dual.pty.isValid());
    rig = std::make_unique<ManagerRig>(s_repo, dual.fakes.programAddress, 0);
    dual.plugIn();
    rig->ports->ports = {dual.port()};
    rig->manager->initSerialPolling();
    ASSERT_TRUE(waitUntil([&] { return rig->found->size() == 1; }, waitMs));
    DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->connectionInfo().isSerial());
    EXPECT_STREQ(rig->manager->syncerForDevice(device)->metaObject()->className(),
                 "Lzl::SyncManagerAmp");

    rig->ports->ports.clear();
    ASSERT_TRUE(waitUntil([&] { return !device->isOnline(); }, waitMs));
    EXPECT_EQ(rig->manager->deviceForUniqueId(firstId), device);
}

TEST_F(DeviceManagerSerialTest, offlineReportForAnAbandonedAddressMakesUnpluggingGoOffline)
{
    DualHomedDevice dual;
    ASSERT_NO_FATAL_FAILURE(findOnTheNetwork(dual));
    DirectlyConnectedDevice *device = rig->manager->deviceForUniqueId(firstId);
    dual.plugIn();
    rig->ports->ports = {dual.port()};
    ASSERT_TRUE(waitUntil([&] { return device->connectionInfo().isSerial(); }, waitMs));

    rig->manager->onOnlineStateChanged(dual.fakes.addresses.at(0), firstId, 1, false);
    EXPECT_TRUE(device->isOnline());
    EXPECT_TRUE(rig->manager->lastIpOf(device).isNull());

    rig->ports->ports.clear();
    ASSERT_TRUE(waitUntil([&] { return !device->isOnline(); }, waitMs));
    EXPECT_TRUE(device->connectionInfo().isSerial());
}

} // namespace
