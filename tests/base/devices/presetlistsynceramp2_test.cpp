#include "presetstore.h"
#include "requestwatch.h"

#include <base/core/littleendian.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/base/presetlists/infolistblocks.h>

namespace PresetListSyncerAmp2Tests {

using namespace Lzk;
using ZkTest::PresetStoreMockDevice;
using ZkTest::runToEnd;
using Index = PresetInfoList::Index;
using Reason = AbstractRequest::FailureReason;
using State = PresetListSyncerAmp2::State;

constexpr int listMsg = 3;
// An empty library list: a head without flags and no records.
const QByteArray emptyListReply = QByteArray::fromHex("00000000");

// An image whose header names the preset type; enough for the syncer to tell the lists apart.
QByteArray imageOfType(qint32 presetTypeId)
{
    QByteArray image(64, '\0');
    storeLe<qint32>(image.data() + 28, presetTypeId);
    return image;
}

struct Waiter
{
    int done = 0;
    std::optional<Reason> failure;

    PresetListSyncerAmp2::OnDone onDone()
    {
        return [this] { ++done; };
    }
    PresetListSyncerAmp2::OnFail onFail()
    {
        return [this](Reason r) { failure = r; };
    }
};

class PresetListSyncerAmp2Test : public ::testing::Test
{
protected:
    void TearDown() override { ZkTest::settle(); }

    explicit PresetListSyncerAmp2Test(bool powerAmp = true)
        : syncer(new PresetListSyncerAmp2(&device, powerAmp))
    {
        device.store().seed({0, true, 0}, QStringLiteral("User 0"));
        device.store().seed({1, true, 0}, QStringLiteral("User 1"));
        device.store().seed({0, false, 0}, QStringLiteral("Library 0"));
        device.store().setXoverListReply(emptyListReply);
        device.store().setPowerAmpListReply(emptyListReply);
        device.setPresetListSyncer(syncer);
    }

    int listReads() const { return device.store().count(listMsg); }

    // Lets every answer of the mock device (delay 0) arrive.
    static void drainEvents()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    PresetStoreMockDevice device;
    PresetListSyncerAmp2 *syncer;
};

TEST_F(PresetListSyncerAmp2Test, autoSyncReadsOnlyListsOutOfSyncAndOnlyOnce)
{
    syncer->setXlSyncState(State::InSync);
    QSignalSpy palChanged(syncer, &PresetListSyncerAmp2::powerAmpListSyncStateChanged);
    syncer->setNonGlobalListsAutoSync(true);
    syncer->setNonGlobalListsAutoSync(true);
    EXPECT_EQ(syncer->palSyncState(), State::Syncing);
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->palSyncState() == State::InSync; }));
    EXPECT_EQ(listReads(), 1);
    EXPECT_EQ(palChanged.size(), 2); // Syncing, InSync
}

TEST_F(PresetListSyncerAmp2Test, waitersAreServedByTheReadingThatBringsTheListInSync)
{
    syncer->setNonGlobalListsAutoSync(true);
    Waiter first, second, late;
    syncer->ensureXoverListInSync(first.onDone(), first.onFail());
    syncer->ensureXoverListInSync(second.onDone(), second.onFail());
    EXPECT_EQ(first.done, 0);
    // A change reported while the reading runs: the waiter of the first reading waits for
    // the second.
    QSignalSpy retrieved(syncer, &PresetListSyncerAmp2::retrievedXoverList);
    RetrieveXoverPresetInfoListRequest *again = syncer->notifyXoverListChangeOnDevice();
    ASSERT_TRUE(again);
    ASSERT_TRUE(retrieved.wait());
    EXPECT_EQ(first.done + second.done, 0);
    EXPECT_EQ(syncer->xlSyncState(), State::Syncing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.done == 1; }));
    EXPECT_EQ(second.done, 1);
    EXPECT_EQ(retrieved.size(), 2);
    EXPECT_EQ(syncer->xlSyncState(), State::InSync);

    // In sync: served before the call returns.
    syncer->ensureXoverListInSync(late.onDone(), late.onFail());
    EXPECT_EQ(late.done, 1);
}

TEST_F(PresetListSyncerAmp2Test, failedReadingReachesWaitersAndMarksTheList)
{
    device.store().setXoverListReply({}); // the device refuses the list
    Waiter waiter;
    syncer->ensureXoverListInSync(waiter.onDone(), waiter.onFail());
    EXPECT_EQ(syncer->xlSyncState(), State::Syncing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiter.failure.has_value(); }));
    EXPECT_EQ(waiter.failure, Reason::Rejected);
    EXPECT_EQ(waiter.done, 0);
    EXPECT_EQ(syncer->xlSyncState(), State::OutOfSync);
}

TEST_F(PresetListSyncerAmp2Test, userPresetsTakeTheNextFreeSlotOfBankZero)
{
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    EXPECT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
    // Amp2 devices keep their startup preset among user presets.
    EXPECT_EQ(syncer->startupPresetPosition(), 0);

    SubmitPresetRequest *first = syncer->submitNewRawPreset({"user-a"}, true);
    SubmitPresetRequest *second = syncer->submitNewRawPreset({"user-b"}, true);
    EXPECT_EQ(first->index(), (Index{2, true, 0}));
    EXPECT_EQ(second->index(), (Index{3, true, 0}));
    EXPECT_TRUE(runToEnd(first).finished);
    EXPECT_TRUE(runToEnd(second).finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retrieved.size() == 3; }));
    EXPECT_EQ(syncer->presetInfoList().data().size(), 5);
    EXPECT_EQ(syncer->xlSyncState(), State::OutOfSync); // user presets leave the library alone
}

TEST_F(PresetListSyncerAmp2Test, librarySubmissionsMarkOrReadTheirList)
{
    const struct
    {
        qint32 type;
        bool autoSync;
        bool defer;
        State xover;
        State powerAmp;
    } cases[] = {
        {4000, false, false, State::OutOfSync, State::InSync},
        {4000, true, false, State::InSync, State::InSync}, // read again
        {4000, true, true, State::Syncing, State::InSync}, // the caller reads after its batch
        {4001, false, true, State::InSync, State::OutOfSync},
        {4001, true, false, State::InSync, State::InSync},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.type << " auto " << c.autoSync << " defer " << c.defer);
        PresetStoreMockDevice dev;
        dev.store().setXoverListReply(emptyListReply);
        dev.store().setPowerAmpListReply(emptyListReply);
        auto *amp2 = new PresetListSyncerAmp2(&dev, true);
        amp2->setNonGlobalListsAutoSync(c.autoSync);
        EXPECT_TRUE(runToEnd(amp2->resyncAllPresetLists()).finished);
        ASSERT_EQ(amp2->xlSyncState(), State::InSync);

        const Index index = amp2->scheduleNewIdx(false);
        EXPECT_EQ(index, (Index{0, false, 0}));
        const int before = dev.store().count(listMsg);
        EXPECT_TRUE(
            runToEnd(amp2->submitRawPresetToIdx({imageOfType(c.type)}, index, c.defer)).finished);
        drainEvents();
        EXPECT_EQ(amp2->xlSyncState(), c.xover);
        EXPECT_EQ(amp2->palSyncState(), c.powerAmp);
        const bool read = c.autoSync && !c.defer;
        EXPECT_EQ(dev.store().count(listMsg), before + (read ? 1 : 0));
        // Released by the library reading after the submission; else still reserved.
        EXPECT_EQ(amp2->scheduleNewIdx(false), (read ? index : Index{1, false, 0}));
        ZkTest::settle();
    }
}

TEST_F(PresetListSyncerAmp2Test, deviceGoneDuringALibrarySubmissionLeavesTheListOutOfSync)
{
    syncer->setNonGlobalListsAutoSync(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->xlSyncState() == State::InSync; }));
    ZkTest::PresetStoreMockDevice *dev = &device;
    device.store().setNamer([dev](const QByteArray &) {
        dev->setOnline(false);
        return QStringLiteral("cut");
    });
    const QList<QByteArray> parts{imageOfType(4000), imageOfType(4000)};
    EXPECT_EQ(runToEnd(syncer->submitRawPresetToIdx(parts, {9, false, 0}, false)).failure,
              Reason::TimedOut);
    drainEvents();
    EXPECT_EQ(syncer->xlSyncState(), State::OutOfSync);

    device.store().setNamer({});
    const int before = listReads();
    device.setOnline(true);
    EXPECT_EQ(syncer->xlSyncState(), State::Syncing);
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->xlSyncState() == State::InSync; }));
    EXPECT_EQ(listReads(), before + 1);
}

TEST_F(PresetListSyncerAmp2Test, eraseFollowUpsDependOnTheKindOfPreset)
{
    EXPECT_TRUE(runToEnd(syncer->resyncAllPresetLists()).finished);
    // Deferred library erase: only the crossover list is marked.
    EXPECT_FALSE(syncer->erasePresetByIdx({0, false, 0}, true, 255)->followUpRequest);
    EXPECT_EQ(syncer->xlSyncState(), State::OutOfSync);
    EXPECT_EQ(syncer->palSyncState(), State::InSync);

    SimpleCommandRequest *user = syncer->erasePresetByIdx({1, true, 0}, false, 255);
    EXPECT_TRUE(qobject_cast<RetrievePresetListRequest *>(user->followUpRequest.data()));
    syncer->setNonGlobalListsAutoSync(true); // reads the crossover list
    drainEvents();
    device.store().seed({0, false, 0}, QStringLiteral("Library 0"));
    SimpleCommandRequest *library = syncer->erasePresetByIdx({0, false, 0}, false, 255);
    EXPECT_TRUE(
        qobject_cast<RetrieveXoverPresetInfoListRequest *>(library->followUpRequest.data()));
    EXPECT_EQ(syncer->xlSyncState(), State::Syncing);
    drainEvents();
}

TEST_F(PresetListSyncerAmp2Test, flashResetReadsThePresetListAndMarksTheCrossoverList)
{
    EXPECT_TRUE(runToEnd(syncer->resyncAllPresetLists()).finished);
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);
    EXPECT_TRUE(runToEnd(device.eraseFlashMemory(EraseFlashFlag::FactoryPresetLibraries)).finished);
    EXPECT_EQ(syncer->xlSyncState(), State::OutOfSync);
    EXPECT_EQ(syncer->palSyncState(), State::InSync);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(retrieved.wait());
    EXPECT_EQ(syncer->presetInfoList().data().size(), 2); // the user presets stay
}

TEST_F(PresetListSyncerAmp2Test, libraryPresetsSkipSlotsOfBothInfoLists)
{
    const QByteArray head = QByteArray::fromHex("00000000");
    device.store().setXoverListReply(head + ZkTest::xoverBytes({.bank = 0, .idx = 0}));
    device.store().setPowerAmpListReply(head + ZkTest::ampBytes({.bank = 0, .idx = 1}));
    EXPECT_TRUE(runToEnd(syncer->resyncAllPresetLists()).finished);
    ASSERT_EQ(syncer->xoverPresetInfoList().nPresets(), 1);
    ASSERT_EQ(syncer->powerAmpPresetInfoList().nAmps(), 1);
    EXPECT_EQ(syncer->scheduleNewIdx(false), (Index{2, false, 0}));
    // User presets are counted apart: slots 0 and 1 of the user list are taken.
    EXPECT_EQ(syncer->scheduleNewIdx(true), (Index{2, true, 0}));
}

class PresetListSyncerAmp2WithoutPowerAmp : public PresetListSyncerAmp2Test
{
protected:
    PresetListSyncerAmp2WithoutPowerAmp()
        : PresetListSyncerAmp2Test(false)
    {}
};

TEST_F(PresetListSyncerAmp2WithoutPowerAmp, coversTwoListsAndFailsPowerAmpWaitersAtOnce)
{
    EXPECT_EQ(syncer->resyncPowerAmpList(), nullptr);
    Waiter waiter;
    syncer->ensurePowerAmpListInSync(waiter.onDone(), waiter.onFail());
    EXPECT_EQ(waiter.failure, Reason::ErrorProcessing);
    EXPECT_EQ(waiter.done, 0);

    const int before = listReads();
    EXPECT_TRUE(runToEnd(syncer->resyncAllPresetLists()).finished);
    EXPECT_EQ(listReads(), before + 2);
    EXPECT_EQ(syncer->xlSyncState(), State::InSync);
    EXPECT_EQ(syncer->palSyncState(), State::OutOfSync);
}

} // namespace PresetListSyncerAmp2Tests
