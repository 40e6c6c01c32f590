#include "nopresetops.h"

#include <base/devices/connectionpulser.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <domain/sync/syncmanagerbase.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tests/base/devices/testdevices.h>

namespace {

using Lzl::AbstractSyncManager;
using Lzl::LinkInterest;
using Lzl::SyncManagerBase;
using Cat = AbstractSyncManager::LinkCategory;
using LinkState = AbstractSyncManager::LinkState;
using PulserState = Lzk::ConnectionPulser::ConnectionState;

constexpr quint32 baseDeviceId = 0x5B45E;

class BaseManager final : public ZkTest::NoPresetOps<SyncManagerBase>
{
public:
    using NoPresetOps::NoPresetOps;

    QList<LinkCategory> supportedCategories() const override
    {
        return {PulserLink,
                PresetListLink,
                DeviceDataLink,
                PresetLink,
                MonitoringLink,
                CusConListLink,
                CusConDefinitionLink};
    }
    bool matchesDti(Lzk::DeviceTypeId) const override { return matches; }

    bool matches = true;
    int presetListResyncs = 0;
    int deviceDataResyncs = 0;

protected:
    void resyncPresetList() override { ++presetListResyncs; }
    void resyncDeviceData() override { ++deviceDataResyncs; }
};

// A manager on a device behind the in-memory wire to the fake device.
class SyncManagerBaseTest : public ::testing::Test
{
protected:
    SyncManagerBaseTest()
        : link(std::make_unique<ZkTest::MemoryWireLink>(baseDeviceId))
        , device(link->communicator(), link->peer(), baseDeviceId)
    {
        device.setDeviceData(Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Amp"), 135)));
    }

    ~SyncManagerBaseTest() override
    {
        if (manager)
            manager->stopConnection();
        link->drain();
    }

    void makeManager(bool matches = true)
    {
        manager = std::make_unique<BaseManager>(&device);
        manager->matches = matches;
    }

    // Distinct pulses on the wire with their take-over flag and monitoring period.
    QList<std::pair<bool, int>> pulses() const
    {
        QList<std::pair<bool, int>> result;
        QSet<quint16> seen;
        for (const QByteArray &datagram : link->sentToDevice()) {
            const Lzk::BasicHeader header(datagram);
            if (header.msgType() != int(Lzk::V2MsgType::LiveMode) || seen.contains(header.seqNo()))
                continue;
            seen.insert(header.seqNo());
            const QByteArray data = header.msgData();
            result.append({data.at(1) != 0, int(quint8(data.at(4)))});
        }
        return result;
    }

    bool waitForPulser(PulserState state)
    {
        return QTest::qWaitFor([&] { return manager->pulser()->state() == state; }, 5000);
    }

    std::unique_ptr<ZkTest::WireLink> link;
    ZkTest::WireDevice device;
    std::unique_ptr<BaseManager> manager;
};

TEST_F(SyncManagerBaseTest, monitoringInterestFollowsThePulserAndSetsThePeriod)
{
    makeManager();
    manager->resyncPulser();
    ASSERT_TRUE(waitForPulser(PulserState::Connected));
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PulserLink), LinkState::InSync);
    EXPECT_EQ(manager->monitoringPeriod(), 0);
    {
        LinkInterest interest({Cat::MonitoringLink}, manager.get());
        EXPECT_EQ(manager->monitoringPeriod(), 10) << "100 ms in units of 10 ms";
        EXPECT_EQ(manager->currentLinkStateForCategory(Cat::MonitoringLink), LinkState::InSync);
        manager->pulser()->sendPulse();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pulses().size() == 2; }, 3000));
        EXPECT_EQ(pulses().last().second, 10);
    }
    EXPECT_EQ(manager->monitoringPeriod(), 0);
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::MonitoringLink), LinkState::OutOfSync);
}

TEST_F(SyncManagerBaseTest, pulserStatesBecomeThePulserLinkAndALossForgetsEverything)
{
    makeManager();
    manager->setLinkState(Cat::DeviceDataLink, LinkState::InSync);
    manager->setLinkState(Cat::PresetListLink, LinkState::InSync);
    manager->resyncPulser();
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PulserLink), LinkState::Syncing);
    ASSERT_TRUE(waitForPulser(PulserState::Connected));
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PulserLink), LinkState::InSync);

    LinkInterest interest({Cat::DeviceDataLink, Cat::PresetListLink}, manager.get());
    EXPECT_EQ(manager->deviceDataResyncs, 0);
    emit device.actionGlitch(); // the pulser drops the connection
    ASSERT_EQ(manager->pulser()->state(), PulserState::Disconnected);
    for (const Cat cat : {Cat::DeviceDataLink, Cat::PresetListLink, Cat::PulserLink})
        EXPECT_EQ(manager->currentLinkStateForCategory(cat), LinkState::OutOfSync) << int(cat);

    // The next resync reads everything again.
    manager->resyncAll(false);
    EXPECT_EQ(manager->deviceDataResyncs, 1);
    EXPECT_EQ(manager->presetListResyncs, 1);
}

TEST_F(SyncManagerBaseTest, aDeviceOfAnotherKindIsNotPulsed)
{
    device.setOnlineStatus(QBitArray(1, false));
    makeManager(false);
    QSignalSpy online(manager.get(), &AbstractSyncManager::isOnlineChanged);
    device.setOnlineStatus(QBitArray(1, true));
    emit device.onlineStateChanged(&device);
    EXPECT_EQ(online.count(), 1);
    EXPECT_EQ(manager->pulser()->state(), PulserState::Disconnected);
    EXPECT_FALSE(manager->mayTakeOver());
    manager->resyncCategory(Cat::PulserLink);
    link->drain();
    EXPECT_TRUE(pulses().isEmpty());
}

TEST_F(SyncManagerBaseTest, comingOnlineStartsThePulserOnce)
{
    device.setOnlineStatus(QBitArray(1, false));
    makeManager();
    device.setOnlineStatus(QBitArray(1, true));
    emit device.onlineStateChanged(&device);
    ASSERT_TRUE(waitForPulser(PulserState::Connected));
    emit device.onlineStateChanged(&device); // already connected: no second start
    link->drain();
    EXPECT_EQ(pulses().size(), 1);
}

TEST_F(SyncManagerBaseTest, categoriesDispatchToTheirOperations)
{
    makeManager();
    QSignalSpy external(manager.get(), &AbstractSyncManager::externalResyncRequested);
    QSignalSpy states(manager.get(), &AbstractSyncManager::linkStateChanged);
    for (const Cat cat : {Cat::CusConDefinitionLink,
                          Cat::CusConValuesLink,
                          Cat::MonitoringLink,
                          Cat::XoverPresetInfoLink,
                          Cat::PowerAmpPresetInfoLink})
        manager->resyncCategory(cat);
    EXPECT_EQ(external.count(), 0);
    EXPECT_EQ(states.count(), 0);
    manager->resyncCategory(Cat::CusConListLink);
    ASSERT_EQ(external.count(), 1);
    EXPECT_EQ(external.first().at(0).value<Cat>(), Cat::CusConListLink);
    manager->resyncCategory(Cat::PresetLink);
    manager->resyncCategory(Cat::PresetListLink);
    manager->resyncCategory(Cat::DeviceDataLink);
    EXPECT_EQ(manager->presetResyncs, 1);
    EXPECT_EQ(manager->presetListResyncs, 1);
    EXPECT_EQ(manager->deviceDataResyncs, 1);
}

TEST_F(SyncManagerBaseTest, cachesSignalOnlyRealChanges)
{
    makeManager();
    EXPECT_EQ(manager->deviceData().name(), QStringLiteral("Amp"));
    QSignalSpy data(manager.get(), &AbstractSyncManager::deviceDataChanged);
    QSignalSpy spec(manager.get(), &AbstractSyncManager::deviceSpecMiniChanged);
    QSignalSpy online(manager.get(), &AbstractSyncManager::isOnlineChanged);
    emit device.deviceDataChanged(&device);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(spec.count(), 0);

    device.setDeviceData(Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Renamed"), 135)));
    emit device.deviceDataChanged(&device);
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(manager->deviceData().name(), QStringLiteral("Renamed"));
    EXPECT_EQ(spec.count(), 0) << "the name is no part of the identity";

    emit device.onlineStateChanged(&device);
    emit device.onlineStateChanged(&device);
    EXPECT_EQ(online.count(), 2);
}

TEST_F(SyncManagerBaseTest, diagnosticTextsAreABindableProperty)
{
    auto *presetLists = new Lzk::PresetListSyncerUserBase(&device);
    device.setPresetListSyncer(presetLists);
    makeManager();
    const QStringList before = manager->diagnosticMsgs();
    int notified = 0;
    const QPropertyNotifier notifier
        = manager->bindableDiagnosticMsgs().addNotifier([&notified] { ++notified; });
    manager->updateDiagnosticMsgs();
    EXPECT_EQ(notified, 0) << "an equal list notifies nobody";

    manager->bindableDiagnosticMsgs().setBinding([] { return QStringList{QStringLiteral("x")}; });
    EXPECT_EQ(manager->diagnosticMsgs(), QStringList{QStringLiteral("x")});
    // A preset list reading refreshes the texts, which replaces the binding.
    emit presetLists->retrievedPresetList(&device);
    EXPECT_EQ(manager->diagnosticMsgs(), before);
    EXPECT_FALSE(manager->bindableDiagnosticMsgs().hasBinding());
    const int propertyIndex = manager->metaObject()->indexOfProperty("diagnosticMsgs");
    ASSERT_GE(propertyIndex, 0);
    EXPECT_TRUE(manager->metaObject()->property(propertyIndex).isBindable());
}

TEST_F(SyncManagerBaseTest, takeOverForcesEvenWhenConnected)
{
    makeManager();
    manager->resyncPulser();
    ASSERT_TRUE(waitForPulser(PulserState::Connected));
    Lzk::AbstractRequest *request = manager->takeOver();
    ASSERT_NE(request, nullptr);
    QSignalSpy finished(request, &Lzk::AbstractRequest::finished);
    ASSERT_TRUE(finished.wait(3000));
    ASSERT_EQ(pulses().size(), 2);
    EXPECT_FALSE(pulses().at(0).first);
    EXPECT_TRUE(pulses().at(1).first);
}

} // namespace
