#include <base/core/littleendian.h>
#include <base/device/devicedataextension.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/presetuploadscheduler.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/commands/commandflags.h>
#include <domain/sync/presetprovidersma2.h>
#include <domain/sync/syncmanageramp2.h>

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <optional>
#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>

namespace {

using Lzl::AbstractSyncManager;
using Lzl::LiveSyncer;
using Lzl::SyncManagerAmp2;
using Index = Lzk::PresetInfoList::Index;
using Link = AbstractSyncManager::LinkCategory;

constexpr quint16 amp2Type = 176;
constexpr int listMsg = 3;
const QByteArray emptyListReply = QByteArray::fromHex("00000000");
const Lzk::TIAddr nameAddr{"device", "name"};

Lzk::DeviceData amp2Data()
{
    Lzk::tDeviceData record;
    record.deviceTypeId = amp2Type;
    record.nComponentsClaimed = 1;
    return Lzk::DeviceData(record);
}

struct Calls
{
    int done = 0;
    int failed = 0;
    std::function<void()> onDone()
    {
        return [this] { ++done; };
    }
    std::function<void()> onFail()
    {
        return [this] { ++failed; };
    }
    int endings() const { return done + failed; }
};

// An Amp2 amplifier whose presets live in a preset store, its syncer, and the manager on an
// empty working preset of the Amp2 type.
class SyncManagerAmp2Test : public ShippedRepoTest
{
protected:
    SyncManagerAmp2Test()
        : device(s_repo, amp2Data())
        , syncer(new Lzk::PresetListSyncerAmp2(&device, false))
        , preset(s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001}))
    {
        device.store().seed({0, true, 0}, QStringLiteral("User 0"));
        device.store().seed({3, false, 0}, QStringLiteral("Xover 3"));
        device.store().seed({4, false, 0}, QStringLiteral("Xover 4"));
        device.store().setXoverListReply(emptyListReply);
        device.store().setPowerAmpListReply(emptyListReply);
        device.setPresetListSyncer(syncer);
        manager
            = std::make_unique<SyncManagerAmp2>(preset.get(), &device, s_repo->modelConfigRepo());
    }

    ~SyncManagerAmp2Test() override
    {
        ZkTest::settle();
        manager.reset();
        ZkTest::settle();
    }

    AbstractSyncManager::LinkState link(Link cat) const
    {
        return manager->currentLinkStateForCategory(cat);
    }

    bool waitUntil(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    // Writes a preset into the device's live slot behind the manager's back.
    void putLive(const Lzk::DPreset &live)
    {
        ASSERT_TRUE(ZkTest::runToEnd(syncer->submitActivePreset(live, true, true)).finished);
        ZkTest::settle();
    }

    ZkTest::PresetStoreMockDevice device;
    Lzk::PresetListSyncerAmp2 *syncer;
    std::unique_ptr<Lzk::DPreset> preset;
    std::unique_ptr<SyncManagerAmp2> manager;
};

TEST_F(SyncManagerAmp2Test, savedPresetRecalledAndReadBackIsTheSame)
{
    ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncPresetList()).finished);
    const int slotsBefore = device.store().entries().size();

    Lzk::AbstractRequest *save = manager->submitCurrentAsNewPreset(QStringLiteral("Evening"));
    EXPECT_TRUE(manager->presetSyncOngoing());
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::Syncing);
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Inactive);
    ASSERT_TRUE(ZkTest::runToEnd(save).finished);
    // Silent recall, then the read of the active-preset state ends the save.
    ASSERT_TRUE(waitUntil([this] { return !manager->presetSyncOngoing(); }));
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::InSync);
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Idle);
    ASSERT_EQ(device.store().entries().size(), slotsBefore + 1);
    const Index saved = device.store().entries().last().idx;
    EXPECT_TRUE(saved.up);
    EXPECT_EQ(device.store().activeIdx(), saved);

    // Change the working preset, then bring the saved one back from the device.
    preset->writeValue(nameAddr, QStringLiteral("Scratch"), false);
    ASSERT_TRUE(ZkTest::runToEnd(manager->selectPresetByIdx(saved)).finished);
    Calls calls;
    manager->resyncPreset(calls.onDone(), calls.onFail(), false);
    ASSERT_TRUE(waitUntil([&calls] { return calls.endings() > 0; }));
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(preset->readValue(nameAddr).toString(), QStringLiteral("Evening"));
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::InSync);
}

TEST_F(SyncManagerAmp2Test, presetOfAnotherTypeIsUnreadable)
{
    const auto foreign = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{6501});
    putLive(*foreign);
    Calls calls;
    manager->resyncPreset(calls.onDone(), calls.onFail(), false);
    ASSERT_TRUE(waitUntil([&calls] { return calls.endings() > 0; }));
    EXPECT_EQ(calls.failed, 1);
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::Unreadable);
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Inactive);
    EXPECT_FALSE(manager->presetSyncOngoing());
}

TEST_F(SyncManagerAmp2Test, readsQueuedBehindAPendingReadShareItsEnd)
{
    putLive(*preset);
    Calls first;
    Calls second;
    const int readsBefore = device.store().count(int(Lzk::V2MsgType::Preset));
    manager->resyncPreset(first.onDone(), first.onFail(), false);
    manager->resyncPreset(second.onDone(), second.onFail(), false);
    ASSERT_TRUE(waitUntil([&] { return first.endings() > 0 && second.endings() > 0; }));
    ZkTest::settle();
    EXPECT_EQ(first.done, 1);
    EXPECT_EQ(second.done, 1);
    EXPECT_EQ(device.store().count(int(Lzk::V2MsgType::Preset)) - readsBefore, 1);
}

TEST_F(SyncManagerAmp2Test, emptyLiveSlotFailsAsUnreadable)
{
    // Nothing stored live: the reply does not parse.
    Calls calls;
    manager->resyncPreset(calls.onDone(), calls.onFail(), false);
    ASSERT_TRUE(waitUntil([&calls] { return calls.endings() > 0; }));
    EXPECT_EQ(calls.failed, 1);
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::Unreadable);
}

TEST_F(SyncManagerAmp2Test, pushWithoutInterestEndsInSync)
{
    Lzk::AbstractRequest *push = manager->syncPresetToDevice(false);
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::Syncing);
    ASSERT_TRUE(ZkTest::runToEnd(push).finished);
    EXPECT_FALSE(manager->presetSyncOngoing());
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::InSync);
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Idle);
    EXPECT_FALSE(device.store().liveImage().isEmpty());

    Lzl::PresetProviderSma2 provider(manager.get());
    EXPECT_EQ(provider.state(), 0);
    EXPECT_EQ(provider.preset(), preset.get());
}

TEST_F(SyncManagerAmp2Test, pushThatFailsLeavesPresetOutOfSync)
{
    device.setOnline(false);
    const ZkTest::RequestOutcome outcome
        = ZkTest::runToEnd(manager->syncPresetToDevice(false), 10000);
    EXPECT_TRUE(outcome.failure.has_value());
    EXPECT_FALSE(manager->presetSyncOngoing());
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::OutOfSync);
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Inactive);
}

TEST_F(SyncManagerAmp2Test, readAskedForDuringAPushFollowsThePush)
{
    const int transfersBefore = device.store().count(int(Lzk::V2MsgType::Preset));
    const auto pushed = ZkTest::watch(manager->syncPresetToDevice(true));
    Calls calls;
    manager->resyncPreset(calls.onDone(), calls.onFail(), false);
    ASSERT_TRUE(waitUntil([&calls] { return calls.endings() > 0; }));
    ZkTest::settle();
    EXPECT_TRUE(pushed->finished);
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.failed, 0);
    // The push was the only preset transfer.
    EXPECT_EQ(device.store().count(int(Lzk::V2MsgType::Preset)) - transfersBefore, 1);
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::InSync);
}

TEST_F(SyncManagerAmp2Test, recallOnTheDeviceDuringAPushCancelsItAndReadsOnlyForSomebodyInterested)
{
    putLive(*preset);
    for (const bool interested : {false, true}) {
        SCOPED_TRACE(interested);
        std::optional<Lzl::LinkInterest> interest;
        if (interested) {
            interest.emplace(QSet<Link>{AbstractSyncManager::PresetLink}, manager.get());
            ASSERT_TRUE(waitUntil([this] {
                return link(AbstractSyncManager::PresetLink) == AbstractSyncManager::InSync;
            }));
            ZkTest::settle();
        }
        const auto pushed = ZkTest::watch(manager->syncPresetToDevice(true));
        emit syncer->activePresetChanged();
        ASSERT_TRUE(waitUntil([&pushed] { return pushed->endings > 0; }));
        EXPECT_EQ(pushed->failure, Lzk::AbstractRequest::Aborted);
        if (interested) {
            ASSERT_TRUE(waitUntil([this] {
                return link(AbstractSyncManager::PresetLink) == AbstractSyncManager::InSync;
            }));
            EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Idle);
        } else {
            ZkTest::settle();
            EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::OutOfSync);
            EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Inactive);
        }
        EXPECT_FALSE(manager->presetSyncOngoing());
    }
}

TEST_F(SyncManagerAmp2Test, saveWithoutFreeSlotRestoresStateBeforeThrowing)
{
    for (int i = 1; i <= 254; ++i)
        device.store().seed({quint8(i), true, 0}, QStringLiteral("U%1").arg(i));
    ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncPresetList()).finished);
    ZkTest::settle();
    preset->writeValue(nameAddr, QStringLiteral("Before"), false);
    manager->liveSyncer()->setActive(true);
    const auto listState = link(AbstractSyncManager::PresetListLink);

    EXPECT_THROW(manager->submitCurrentAsNewPreset(QStringLiteral("After")),
                 Lzk::SchedulePresetIdxFailed);
    EXPECT_FALSE(manager->presetSyncOngoing());
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Idle);
    EXPECT_EQ(link(AbstractSyncManager::PresetLink), AbstractSyncManager::InSync);
    EXPECT_EQ(link(AbstractSyncManager::PresetListLink), listState);
    EXPECT_EQ(preset->readValue(nameAddr).toString(), QStringLiteral("Before"));
}

TEST_F(SyncManagerAmp2Test, rawSubmissionMarksTheListItWrites)
{
    for (const bool user : {true, false}) {
        SCOPED_TRACE(user);
        const Link marked
            = user ? AbstractSyncManager::PresetListLink : AbstractSyncManager::XoverPresetInfoLink;
        const Link other
            = user ? AbstractSyncManager::XoverPresetInfoLink : AbstractSyncManager::PresetListLink;
        const auto otherBefore = link(other);
        Lzk::AbstractRequest *request = manager->submitNewRawPreset({QByteArray(64, '\1')}, user);
        EXPECT_EQ(link(marked), AbstractSyncManager::Syncing);
        EXPECT_EQ(link(other), otherBefore);
        ZkTest::runToEnd(request);
        ZkTest::settle();
    }
}

TEST_F(SyncManagerAmp2Test, erasuresThatAllSucceedRereadTheXoverListOnce)
{
    Calls calls;
    const int listsBefore = device.store().count(listMsg);
    manager->deleteXovers({{3, false, 0}, {4, false, 0}}, calls.onDone(), calls.onFail());
    EXPECT_EQ(link(AbstractSyncManager::XoverPresetInfoLink), AbstractSyncManager::Syncing);
    ASSERT_TRUE(waitUntil([&calls] { return calls.endings() > 0; }));
    ZkTest::settle();
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.failed, 0);
    EXPECT_EQ(device.store().count(listMsg) - listsBefore, 1);
    EXPECT_EQ(device.store().count(int(Lzk::V2MsgType::ErasePreset)), 2);
    EXPECT_EQ(link(AbstractSyncManager::XoverPresetInfoLink), AbstractSyncManager::InSync);
}

TEST_F(SyncManagerAmp2Test, failedErasureAbortsTheRestAndSkipsTheReread)
{
    Calls calls;
    const int listsBefore = device.store().count(listMsg);
    // Slot 9 does not exist: the device refuses it.
    manager->deleteXovers({{9, false, 0}, {4, false, 0}}, calls.onDone(), calls.onFail());
    ASSERT_TRUE(waitUntil([&calls] { return calls.endings() > 0; }));
    ZkTest::settle();
    EXPECT_EQ(calls.failed, 1);
    EXPECT_EQ(calls.done, 0);
    EXPECT_EQ(device.store().count(listMsg), listsBefore);
    EXPECT_EQ(link(AbstractSyncManager::XoverPresetInfoLink), AbstractSyncManager::OutOfSync);
}

TEST_F(SyncManagerAmp2Test, emptyErasureListIsDoneAtOnce)
{
    syncer->setXlSyncState(Lzk::PresetListSyncerAmp2::InSync);
    Calls calls;
    manager->deleteXovers({}, calls.onDone(), calls.onFail());
    EXPECT_EQ(calls.done, 1);
    EXPECT_EQ(calls.failed, 0);
    EXPECT_EQ(link(AbstractSyncManager::XoverPresetInfoLink), AbstractSyncManager::InSync);
}

TEST_F(SyncManagerAmp2Test, supportedCategoriesAndInterestSwitchListAutoSync)
{
    EXPECT_FALSE(
        manager->supportedCategories().contains(AbstractSyncManager::PowerAmpPresetInfoLink));
    EXPECT_FALSE(syncer->nonGlobalListsAutoSync());
    {
        Lzl::LinkInterest interest({AbstractSyncManager::XoverPresetInfoLink}, manager.get());
        EXPECT_TRUE(syncer->nonGlobalListsAutoSync());
    }
    EXPECT_FALSE(syncer->nonGlobalListsAutoSync());
}

TEST_F(SyncManagerAmp2Test, recallOnTheDeviceDuringASaveReadsInsteadOfRecalling)
{
    putLive(*preset);
    Lzl::LinkInterest interest({AbstractSyncManager::PresetLink}, manager.get());
    ASSERT_TRUE(waitUntil(
        [this] { return link(AbstractSyncManager::PresetLink) == AbstractSyncManager::InSync; }));
    const Index activeBefore = device.store().activeIdx();
    const int readsBefore = device.store().count(int(Lzk::V2MsgType::Preset));

    Lzk::AbstractRequest *save = manager->submitCurrentAsNewPreset(QStringLiteral("Night"));
    emit syncer->activePresetChanged();
    ASSERT_TRUE(ZkTest::runToEnd(save).finished);
    ASSERT_TRUE(waitUntil(
        [this] { return link(AbstractSyncManager::PresetLink) == AbstractSyncManager::InSync; }));
    ZkTest::settle();
    EXPECT_EQ(device.store().activeIdx(), activeBefore);
    EXPECT_FALSE(manager->presetSyncOngoing());
    EXPECT_GT(device.store().count(int(Lzk::V2MsgType::Preset)) - readsBefore, 0);
}

TEST_F(SyncManagerAmp2Test, refusedNameIsOutOfSyncAndAMockDeviceReloadsAtOnce)
{
    // The preset store refuses device-data writes.
    manager->submitName(QStringLiteral("Front fill"));
    EXPECT_EQ(link(AbstractSyncManager::DeviceDataLink), AbstractSyncManager::Syncing);
    ASSERT_TRUE(waitUntil([this] {
        return link(AbstractSyncManager::DeviceDataLink) != AbstractSyncManager::Syncing;
    }));
    EXPECT_EQ(link(AbstractSyncManager::DeviceDataLink), AbstractSyncManager::OutOfSync);
    // Only a directly connected device can read its data again.
    manager->resyncCategory(AbstractSyncManager::DeviceDataLink);
    EXPECT_EQ(link(AbstractSyncManager::DeviceDataLink), AbstractSyncManager::InSync);
}

// The uptime record on a device whose extension the test sets.
class SyncManagerAmp2Uptime : public ShippedRepoTest
{};

TEST_F(SyncManagerAmp2Uptime, countersComeFromTheLastReportAndStandStillOffline)
{
    ZkTest::ScriptedMockDevice device(amp2Data());
    device.setPresetListSyncer(new Lzk::PresetListSyncerAmp2(&device, false));
    const auto preset = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
    SyncManagerAmp2 manager(preset.get(), &device, s_repo->modelConfigRepo());
    EXPECT_EQ(manager.uptime().first, 0);

    QByteArray block = QByteArray::fromHex("0103aa");
    QByteArray record(10, '\0');
    record[0] = 9;
    record[1] = 10;
    Lzk::storeLe<quint32>(record.data() + 2, 4000000000u); // beyond the signed 32-bit range
    Lzk::storeLe<quint32>(record.data() + 6, 77);
    block += record;
    device.setExtension(Lzk::DeviceDataExtension({block}));
    emit device.receivedDeviceData(&device);
    const SyncManagerAmp2::Uptime reported = manager.uptime();
    EXPECT_GE(reported.first, 4000000000LL);
    EXPECT_EQ(reported.second - reported.first, 77 - 4000000000LL);

    device.setOnline(false);
    const SyncManagerAmp2::Uptime offline = manager.uptime();
    QTest::qWait(1100);
    EXPECT_EQ(manager.uptime(), offline);

    // A record cut off by the end of the block is not taken over.
    device.setExtension(Lzk::DeviceDataExtension({QByteArray::fromHex("090a01020304")}));
    emit device.receivedDeviceData(&device);
    EXPECT_EQ(manager.uptime(), offline);
}

} // namespace

namespace {

class SyncManagerAmp2WithoutSyncer : public ShippedRepoTest
{};

// A device handed over without its Amp2 syncer still gets its lists read.
TEST_F(SyncManagerAmp2WithoutSyncer, makesItsOwnSyncerAndReadsTheList)
{
    ZkTest::PresetStoreMockDevice device(s_repo, amp2Data());
    device.store().seed({0, true, 0}, QStringLiteral("User 0"));
    device.store().setXoverListReply(emptyListReply);
    device.store().setPowerAmpListReply(emptyListReply);
    auto preset = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
    auto manager = std::make_unique<SyncManagerAmp2>(preset.get(), &device, s_repo->modelConfigRepo());
    ASSERT_NE(qobject_cast<Lzk::PresetListSyncerAmp2 *>(device.presetListSyncer()), nullptr);

    Lzl::LinkInterest interest({AbstractSyncManager::PresetListLink}, manager.get());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return manager->currentLinkStateForCategory(AbstractSyncManager::PresetListLink)
                   == AbstractSyncManager::InSync;
        },
        5000));
    EXPECT_EQ(device.presetListSyncer()->presetInfoList().sizeOnComponent(0), 1);
    ZkTest::settle();
    manager.reset();
    ZkTest::settle();
}

} // namespace
