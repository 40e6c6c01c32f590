#include "loopbackdevices.h"
#include "testdevices.h"

#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/config/deviceconfigrepo.h>
#include <base/devices/deviceconnectionmanager.h>
#include <base/devices/devicegroup.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistsyncer.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Version = AbstractHeader::ProtocolVersion;

// Types from 256 on are configurable systems, which report their own component count.
constexpr quint16 systemType = 300;

// Component counts from the base repository, one trivial preprocessor for every type.
class CountingRepo final : public DeviceConfigRepo
{
public:
    const PresetDescription *configByPresetTypeId(PresetTypeId) const override { return nullptr; }
    std::unique_ptr<PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(PresetTypeId) const override
    {
        return {};
    }
    const AbstractPresetPreprocessor *presetPreprocessor(DeviceTypeId) const override
    {
        return &m_trivial;
    }

private:
    TrivialPresetPreprocessor m_trivial;
};

tDeviceData systemRecord(const QString &name, int nComponentsClaimed)
{
    tDeviceData record = ZkTest::makeRecord(name, systemType);
    record.nComponentsClaimed = quint8(nComponentsClaimed);
    return record;
}

class DeviceConnectionManagerOverUdp : public ::testing::Test
{
protected:
    static constexpr quint32 firstId = 0x7B00;

    DeviceConnectionManagerOverUdp()
        : devices(35, 2, firstId)
    {}

    void SetUp() override { ASSERT_TRUE(devices.bind()); }

    void TearDown() override
    {
        if (manager) {
            manager->stopSendingPing();
            EXPECT_TRUE(devices.idle(manager->transport()));
        }
    }

    // The manager starts its transport at once; it finds the devices through the watch list.
    void start(bool watch = true, bool readPresetLists = false)
    {
        DeviceConnectionManager::Timing timing;
        timing.transport = ZkTest::quickIntervals(devices.port);
        timing.retryMs = 50;
        manager = std::make_unique<DeviceConnectionManager>(
            &repo, devices.programAddress, readPresetLists, Version::V2, timing);
        found
            = std::make_unique<QSignalSpy>(manager.get(), &DeviceConnectionManager::newDeviceFound);
        initialized = std::make_unique<QSignalSpy>(manager.get(),
                                                   &DeviceConnectionManager::newDeviceInitialized);
        if (watch)
            manager->setIpWatchlist(devices.addresses);
    }

    DirectlyConnectedDevice *waitForDevice(quint32 uniqueId)
    {
        ZkTest::waitUntil([&] { return manager->getDeviceObject(uniqueId) != nullptr; }, 5000);
        return manager->getDeviceObject(uniqueId);
    }

    CountingRepo repo;
    ZkTest::LoopbackDevices devices;
    std::unique_ptr<DeviceConnectionManager> manager;
    std::unique_ptr<QSignalSpy> found;
    std::unique_ptr<QSignalSpy> initialized;
};

TEST_F(DeviceConnectionManagerOverUdp, initialisesEveryDeviceOnceItsDataIsRead)
{
    devices.answerDeviceData(0, systemRecord(QStringLiteral("Claims none"), 0));
    devices.answerDeviceData(1, systemRecord(QStringLiteral("Claims two"), 2));
    ZkTest::LogCapture log;
    start();

    DirectlyConnectedDevice *none = waitForDevice(firstId);
    DirectlyConnectedDevice *two = waitForDevice(firstId + 1);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(none->nComponents(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Device claims to have 0 components. Assuming 1.")));
    EXPECT_EQ(two->nComponents(), 2);
    EXPECT_EQ(none->deviceData().name(), QStringLiteral("Claims none"));
    EXPECT_EQ(none->presetPreprocessor(), repo.presetPreprocessor(DeviceTypeId(systemType)));
    EXPECT_NE(none->binaryConverter(), nullptr);
    EXPECT_EQ(none->connectionInfo().ip, devices.addresses.at(0));
    EXPECT_EQ(none->parent(), manager.get());

    EXPECT_EQ(found->size(), 2);
    EXPECT_TRUE(initialized->isEmpty());
    EXPECT_EQ(manager->devices().size(), 2);
    EXPECT_EQ(manager->getDeviceObject(0x1234), nullptr);
}

TEST_F(DeviceConnectionManagerOverUdp, retriesAFailedReadUntilTheDeviceAnswers)
{
    devices.refuseDeviceData(0);
    ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
    start();
    ASSERT_NE(waitForDevice(firstId + 1), nullptr);
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] {
            return log.texts().filter(QStringLiteral("Failed to initialize device on")).size() >= 2;
        },
        5000));
    EXPECT_EQ(manager->getDeviceObject(firstId), nullptr);

    devices.answerDeviceData(0, ZkTest::makeRecord(QStringLiteral("Late")));
    DirectlyConnectedDevice *late = waitForDevice(firstId);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->deviceData().name(), QStringLiteral("Late"));
    EXPECT_EQ(found->size(), 2);
}

// A device reported twice before its data arrives is read twice; the second answer finds it
// initialised and is dropped without a word.
TEST_F(DeviceConnectionManagerOverUdp, readsADeviceReportedAgainAtItsNewAddress)
{
    devices.refuseDeviceData(0);
    ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
    start();
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return log.contains(QStringLiteral("Failed to initialize device on")); }, 5000));

    const QHostAddress newAddress = ZkTest::ownLoopback(35, 30);
    IpDataExchanger *transport = manager->transport();
    // The report of the new address comes twice in a row.
    bool echoed = false;
    QObject context;
    QObject::connect(transport,
                     &IpDataExchanger::newProtocolStarted,
                     &context,
                     [&](const QHostAddress &ip, uint uniqueId, int version) {
                         if (ip == newAddress && !echoed) {
                             echoed = true;
                             emit transport->newProtocolStarted(ip, uniqueId, version);
                         }
                     });
    devices.answerDeviceData(0, ZkTest::makeRecord(QStringLiteral("Moved")));
    ASSERT_TRUE(devices.moveDevice(0, newAddress));
    manager->setIpWatchlist(devices.addresses);
    DirectlyConnectedDevice *moved = waitForDevice(firstId);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(echoed);
    EXPECT_TRUE(log.contains(QStringLiteral("Moving uninitialized device: uniqueId 0x7b00")));
    EXPECT_EQ(moved->connectionInfo().ip, newAddress);
    EXPECT_TRUE(moved->isOnline());
    EXPECT_EQ(moved->deviceData().name(), QStringLiteral("Moved"));

    ASSERT_TRUE(devices.idle(manager->transport()));
    EXPECT_EQ(found->size(), 2);
    EXPECT_TRUE(log.warnings().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(DeviceConnectionManagerOverUdp, followsOnlineStatesMovesAndVersions)
{
    start();
    DirectlyConnectedDevice *device = waitForDevice(firstId);
    ASSERT_NE(device, nullptr);
    IpDataExchanger *transport = manager->transport();
    const QHostAddress home = devices.addresses.at(0);
    const QHostAddress elsewhere = ZkTest::ownLoopback(35, 31);
    ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));

    emit transport->onlineStateChanged(elsewhere, firstId, int(Version::V2), false);
    EXPECT_TRUE(device->isOnline());
    EXPECT_TRUE(log.contains(QStringLiteral("has been reported to go offline from IP")));

    emit transport->onlineStateChanged(home, firstId, int(Version::V2), false);
    EXPECT_FALSE(device->isOnline());

    // Back under its own address and version: alive, and its data is read again.
    QSignalSpy reloaded(device, &Device::receivedDeviceData);
    emit transport->onlineStateChanged(home, firstId, int(Version::V2), true);
    EXPECT_TRUE(device->isOnline());
    EXPECT_TRUE(reloaded.wait(3000));

    // The same address in the other version moves it to that version.
    emit transport->onlineStateChanged(home, firstId, int(Version::V1), true);
    EXPECT_EQ(device->protocolVersion(), Version::V1);
    emit transport->onlineStateChanged(home, firstId, int(Version::V2), true);
    EXPECT_EQ(device->protocolVersion(), Version::V2);
    ASSERT_TRUE(devices.idle(transport));

    // The device itself moves: the transport finds it at the new address.
    QSignalSpy changed(device, &Device::deviceDataChanged);
    const QHostAddress moved = ZkTest::ownLoopback(35, 32);
    ASSERT_TRUE(devices.moveDevice(0, moved));
    manager->setIpWatchlist(devices.addresses);
    ASSERT_TRUE(ZkTest::waitUntil([&] { return device->connectionInfo().ip == moved; }, 5000));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(device->isOnline());
    EXPECT_EQ(manager->devices().size(), 2);
}

TEST_F(DeviceConnectionManagerOverUdp, withPresetListsAnnouncesEveryReadingOfTheList)
{
    // An empty list: plain head, no records.
    Lzk::FakeDevice::Reply list;
    list.blockData = QByteArray::fromHex("00000000");
    for (auto &engine : devices.engines)
        engine->cannedResponder().setReply(Version::V2, int(Lzk::V2MsgType::PresetList), list);
    start(true, true);
    DirectlyConnectedDevice *device = waitForDevice(firstId);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->presetListSyncer(), nullptr);
    ZkTest::waitUntil([&] { return initialized->size() >= 2; }, 5000);
    ASSERT_EQ(initialized->size(), 2);
    EXPECT_EQ(found->size(), 2);

    const auto initialisedFor = [&](Device *wanted) {
        return std::count_if(initialized->cbegin(), initialized->cend(), [&](const QList<QVariant> &args) {
            return args.at(0).value<Device *>() == wanted;
        });
    };
    EXPECT_EQ(initialisedFor(device), 1);
    device->presetListSyncer()->resyncPresetList();
    ZkTest::waitUntil([&] { return initialisedFor(device) == 2; }, 5000);
    EXPECT_EQ(initialisedFor(device), 2);
}

TEST_F(DeviceConnectionManagerOverUdp, announcesANewGroupAtOnceWithoutListingIt)
{
    start();
    DirectlyConnectedDevice *first = waitForDevice(firstId);
    DirectlyConnectedDevice *second = waitForDevice(firstId + 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    found->clear();

    QStringList order;
    QObject context;
    QObject::connect(manager.get(), &DeviceConnectionManager::newDeviceFound, &context, [&] {
        order << QStringLiteral("found");
    });
    QObject::connect(manager.get(), &DeviceConnectionManager::newDeviceInitialized, &context, [&] {
        order << QStringLiteral("initialized");
    });
    DeviceGroup *group = manager->groupDevices({first, second});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(order, (QStringList{QStringLiteral("found"), QStringLiteral("initialized")}));
    EXPECT_EQ(found->at(0).at(0).value<Device *>(), group);
    EXPECT_EQ(initialized->at(0).at(0).value<Device *>(), group);
    EXPECT_EQ(group->parent(), manager.get());
    EXPECT_EQ(manager->devices().size(), 2);

    ZkTest::LogCapture log;
    EXPECT_EQ(manager->groupDevices({}), nullptr);
    EXPECT_EQ(log.warnings().size(), 1);
}

} // namespace
