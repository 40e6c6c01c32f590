#include "presetstore.h"
#include "requestwatch.h"

#include <base/core/exception.h>
#include <base/devices/activepresetidrequest.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/presetuploadscheduler.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace PresetListSyncerTests {

using namespace Lzk;
using ZkTest::PresetStoreMockDevice;
using ZkTest::runToEnd;
using Index = PresetInfoList::Index;
using Reason = AbstractRequest::FailureReason;

constexpr int presetMsg = 6;

// Lets every answer of the mock device (delay 0) arrive.
void drainEvents()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}
constexpr int listMsg = 3;

// A device with three stored presets, read once, and the syncer the device owns.
class PresetListSyncerTest : public ::testing::Test
{
protected:
    void TearDown() override { ZkTest::settle(); }

    PresetListSyncerTest()
    {
        device.store().seed({0, false, 0}, QStringLiteral("Zero"), "img-0");
        device.store().seed({1, false, 0}, QStringLiteral("One"), "img-1");
        device.store().seed({3, false, 0}, QStringLiteral("Three"), "img-3");
        device.store().setActive({1, false, 0}, {1, false, 0}, false);
        device.setPresetListSyncer(syncer);
    }

    void readList()
    {
        ASSERT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
        // The list reading is followed by the active-preset reading.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !syncer->ongoingActivePresetStateReq(); }));
    }

    QList<QString> listedNames() const
    {
        QList<QString> names;
        for (const auto &entry : syncer->presetInfoList().data())
            names.append(entry.name);
        return names;
    }

    int sent(int msgType) const { return device.store().count(msgType); }

    PresetStoreMockDevice device;
    PresetListSyncerUserBase *syncer = new PresetListSyncerUserBase(&device);
};

TEST_F(PresetListSyncerTest, listReadingReplacesTheCopyAndPlacesTheActivePreset)
{
    EXPECT_EQ(syncer->activePresetPosition(), -1);
    EXPECT_EQ(syncer->startupPresetPosition(), -1);
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    QSignalSpy reference(syncer, &PresetListSyncer::activePresetReferenceChanged);
    readList();

    EXPECT_EQ(listedNames(), (QList<QString>{"Zero", "One", "Three"}));
    EXPECT_EQ(syncer->presetInfoList().presetIdx(2), (Index{3, false, 0}));
    EXPECT_FALSE(syncer->presetLibVersion().has_value());
    EXPECT_TRUE(syncer->presetFallbackMap().isEmpty());
    ASSERT_EQ(retrieved.size(), 1);
    EXPECT_EQ(retrieved.first().first().value<Device *>(), &device);
    ASSERT_EQ(reference.size(), 1);
    EXPECT_EQ(reference.first().at(0).toInt(), 1);
    EXPECT_FALSE(reference.first().at(1).toBool());
    // The user-base family keeps its startup preset among presets without the user flag.
    EXPECT_EQ(syncer->startupPresetPosition(), 0);
    EXPECT_EQ(syncer->technicalName(), "PLS::" + device.technicalName());
    EXPECT_EQ(deviceSpecMini(syncer), deviceSpecMini(&device));
    EXPECT_EQ(deviceSpecMini(static_cast<const PresetListSyncer *>(nullptr)), DeviceSpecMini{});
}

TEST_F(PresetListSyncerTest, failedListReadingKeepsTheCopy)
{
    readList();
    device.setOnline(false);
    QSignalSpy failed(syncer, &PresetListSyncer::presetListRetrievalFailed);
    EXPECT_EQ(runToEnd(syncer->resyncPresetList()).failure, Reason::TimedOut);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(listedNames(), (QList<QString>{"Zero", "One", "Three"}));
}

TEST_F(PresetListSyncerTest, recallOutsideTheListRecallsTheLiveSlot)
{
    const struct
    {
        int position;
        bool readFirst;
        Index expected;
    } cases[] = {
        {0, false, PresetInfoList::ActiveIndex}, // no list yet
        {-1, true, PresetInfoList::ActiveIndex},
        {3, true, PresetInfoList::ActiveIndex},
        {2, true, {3, false, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        if (c.readFirst && syncer->presetInfoList().componentCount() == 0)
            readList();
        device.store().setActive({0, false, 0}, {0, false, 0}, false);
        SimpleCommandRequest *recall = syncer->recallPresetByPos(c.position, {});
        QPointer<AbstractRequest> followUp = recall->followUpRequest;
        ASSERT_TRUE(followUp);
        EXPECT_TRUE(ZkTest::bothFinish(recall, followUp));
        const Index expected
            = c.expected == PresetInfoList::ActiveIndex ? Index{0, false, 0} : c.expected;
        EXPECT_EQ(device.store().activeIdx(), expected);
        EXPECT_EQ(syncer->activeIdx(), expected);
    }
}

TEST_F(PresetListSyncerTest, recallAnnouncesTheChangeUnlessSilent)
{
    readList();
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);
        QSignalSpy reference(syncer, &PresetListSyncer::activePresetReferenceChanged);
        const PresetRecallFlags flags = silent ? PresetRecallFlag::Silent : PresetRecallFlags{};
        const Index target = silent ? Index{0, false, 0} : Index{3, false, 0};
        SimpleCommandRequest *recall = syncer->recallPresetByIdx(target, flags);
        // Before the device has answered anything.
        EXPECT_EQ(changed.size(), silent ? 0 : 1);
        QPointer<AbstractRequest> followUp = recall->followUpRequest;
        EXPECT_EQ(qobject_cast<ActivePresetIdRequest *>(followUp.data()),
                  syncer->ongoingActivePresetStateReq());
        EXPECT_TRUE(runToEnd(followUp).finished);
        EXPECT_EQ(changed.size(), silent ? 0 : 1);
        ASSERT_EQ(reference.size(), 1);
        EXPECT_EQ(reference.first().at(0).toInt(), syncer->presetInfoList().position(target));
    }
}

TEST_F(PresetListSyncerTest, activeStateSignalsOnlyOnChange)
{
    readList();
    QSignalSpy reference(syncer, &PresetListSyncer::activePresetReferenceChanged);
    QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);

    syncer->setActivePreset({1, false, 0}, {1, false, 0}, false); // as stored
    EXPECT_EQ(reference.size(), 0);
    syncer->setActivePreset({1, false, 0}, {1, false, 0}, true); // only dirty changes
    ASSERT_EQ(reference.size(), 1);
    EXPECT_EQ(reference.last().at(1).toBool(), true);

    syncer->setActivePreset({1, false, 0}, {1, false, 0}, false);
    syncer->notifyActivePresetSmudged();
    syncer->notifyActivePresetSmudged();
    EXPECT_EQ(reference.size(), 3);
    EXPECT_TRUE(syncer->isDirty());

    // A recall notification with the stored values still tells that the device played again.
    emit device.recallNotificationReceived({1, false, 0}, {1, false, 0}, true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(reference.size(), 3);

    // A simulated recall goes through the mock device.
    device.setActivePreset({3, false, 0}, {0, false, 0}, false);
    EXPECT_EQ(syncer->activePresetPosition(), 2);
    EXPECT_EQ(syncer->activeBasePresetPosition(), 0);
    EXPECT_FALSE(syncer->isDirty());
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(PresetListSyncerTest, reorderSendsLowBytesAndReadsTheList)
{
    readList();
    SimpleCommandRequest *reorder = syncer->reorderPresets({3, 258, 1}, false);
    QPointer<AbstractRequest> followUp = reorder->followUpRequest;
    ASSERT_TRUE(qobject_cast<RetrievePresetListRequest *>(followUp.data()));
    EXPECT_TRUE(ZkTest::bothFinish(reorder, followUp));
    // 258 travels as 2; the device has no preset 2, so 1 follows 3 and 0 stays last.
    EXPECT_EQ(listedNames(), (QList<QString>{"Three", "One", "Zero"}));
}

TEST_F(PresetListSyncerTest, eraseIsFollowedByAListReadingUnlessDeferred)
{
    readList();
    SimpleCommandRequest *erase = syncer->erasePresetByIdx({0, false, 0}, false, 255);
    QPointer<AbstractRequest> followUp = erase->followUpRequest;
    ASSERT_TRUE(followUp);
    EXPECT_TRUE(ZkTest::bothFinish(erase, followUp));
    EXPECT_EQ(listedNames(), (QList<QString>{"One", "Three"}));

    const int listReads = sent(listMsg);
    erase = syncer->erasePresetByIdx({1, false, 0}, true, 255);
    EXPECT_FALSE(erase->followUpRequest);
    EXPECT_TRUE(runToEnd(erase).finished);
    EXPECT_EQ(sent(listMsg), listReads);
    EXPECT_EQ(device.store().entries().size(), 1);

    // A slot the device does not have.
    EXPECT_EQ(runToEnd(syncer->erasePresetByIdx({9, false, 0}, true, 0)).failure, Reason::Rejected);
}

TEST_F(PresetListSyncerTest, newPresetsGetFreeSlotsUntilTheListShowsThem)
{
    readList();
    // Slots 0, 1 and 3 are taken: the first new preset goes to 2, the next to 4 even before
    // the list has been read again.
    SubmitPresetRequest *first = syncer->submitNewRawPreset({"new-a"}, false);
    EXPECT_EQ(first->index(), (Index{2, false, 0}));
    SubmitPresetRequest *second = syncer->submitNewRawPreset({"new-b"}, false);
    EXPECT_EQ(second->index(), (Index{4, false, 0}));
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    EXPECT_TRUE(runToEnd(first).finished);
    EXPECT_TRUE(runToEnd(second).finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retrieved.size() == 2; }));
    EXPECT_EQ(listedNames(), (QList<QString>{"Zero", "One", "Three", "Preset 2", "Preset 4"}));
    EXPECT_EQ(device.store().entries().at(3).image, "new-a");
    EXPECT_EQ(syncer->submitNewRawPreset({"new-c"}, false)->index(), (Index{5, false, 0}));
}

TEST_F(PresetListSyncerTest, failedSubmissionReleasesItsSlotAfterTheNextReading)
{
    readList();
    // The device cannot store the image.
    device.store().setNamer([](const QByteArray &) -> QString {
        throw Exception(QStringLiteral("flash write failed"));
    });
    SubmitPresetRequest *failing = syncer->submitNewRawPreset({"image"}, false);
    EXPECT_EQ(failing->index(), (Index{2, false, 0}));
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    EXPECT_EQ(runToEnd(failing).failure, Reason::Rejected);
    ASSERT_TRUE(retrieved.wait());
    EXPECT_EQ(syncer->submitNewRawPreset({"again"}, false)->index(), (Index{2, false, 0}));
}

TEST_F(PresetListSyncerTest, fullBankFailsBeforeAnyCommand)
{
    for (int i = 0; i <= 254; ++i)
        device.store().seed({quint8(i), false, 0}, QStringLiteral("P%1").arg(i));
    readList();
    const int before = device.store().nCommands();
    EXPECT_THROW(syncer->submitNewRawPreset({"img"}, false), SchedulePresetIdxFailed);
    try {
        syncer->submitNewRawPreset({"img"}, false);
    } catch (const SchedulePresetIdxFailed &e) {
        EXPECT_EQ(e.message(), "PresetUploadSchedulerBank0 failed to find free PresetIndex");
    }
    drainEvents();
    EXPECT_EQ(device.store().nCommands(), before);
    // User presets have a bank 0 of their own.
    EXPECT_EQ(syncer->scheduleNewIdx(true), (Index{0, true, 0}));
}

TEST_F(PresetListSyncerTest, positionsOutsideTheListFailWithoutSending)
{
    readList();
    const int before = device.store().nCommands();
    const QList<AbstractRequest *> requests{
        syncer->retrievePresetByPos(-1, 0),
        syncer->retrievePresetByPos(3, 254),
        syncer->retrievePresetByPos(0, 1), // no second component
        syncer->retrieveMultiPresetByPos(99),
    };
    std::vector<std::shared_ptr<ZkTest::RequestOutcome>> outcomes;
    for (AbstractRequest *request : requests)
        outcomes.push_back(ZkTest::watch(request));
    for (const auto &outcome : outcomes)
        EXPECT_EQ(ZkTest::waitFor(outcome).failure, Reason::ErrorProcessing);
    EXPECT_EQ(device.store().nCommands(), before);
}

TEST_F(PresetListSyncerTest, retrievesRawImagesByPositionAndIndex)
{
    readList();
    // Without a converter the image arrives and the preset cannot be built.
    EXPECT_EQ(runToEnd(syncer->retrievePresetByPos(2, 254)).failure, Reason::ErrorProcessing);
    ASSERT_EQ(sent(presetMsg), 1);
    EXPECT_EQ(runToEnd(syncer->retrievePresetByIdx({7, false, 0}, 0)).failure, Reason::Rejected);
}

TEST_F(PresetListSyncerTest, deviceGoneMidSubmissionReadsTheListWhenBack)
{
    readList();
    PresetStoreMockDevice *devPtr = &device;
    // The device drops off the network right after it stored the first part.
    device.store().setNamer([devPtr](const QByteArray &) {
        devPtr->setOnline(false);
        return QStringLiteral("cut");
    });
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    const int listReads = sent(listMsg);
    SubmitPresetRequest *submit
        = syncer->submitRawPresetToIdx({"p0", "p1", "p2"}, {5, false, 0}, false);
    EXPECT_EQ(runToEnd(submit).failure, Reason::TimedOut);
    drainEvents();
    EXPECT_EQ(retrieved.size(), 0);
    EXPECT_EQ(sent(listMsg), listReads); // nothing sent to a device that is gone

    device.store().setNamer({});
    device.setOnline(true);
    ASSERT_TRUE(retrieved.wait());
    EXPECT_EQ(sent(listMsg), listReads + 1);
    EXPECT_TRUE(listedNames().contains("cut"));
}

TEST_F(PresetListSyncerTest, flashErasesReachTheSyncer)
{
    readList();
    QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    QSignalSpy cusCon(&device, &Device::cusConListChangePossible);

    // Live preset erased: the active state is read again.
    EXPECT_TRUE(runToEnd(device.eraseFlashMemory(EraseFlashFlag::LivePreset)).finished);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return syncer->activeIdx() == PresetInfoList::ActiveIndex; }));

    // Custom controllers take precedence over the live preset.
    EXPECT_TRUE(runToEnd(device.eraseFlashMemory(EraseFlashFlag::CustomControllers
                                                 | EraseFlashFlag::LivePreset))
                    .finished);
    EXPECT_EQ(cusCon.size(), 1);
    EXPECT_EQ(changed.size(), 1);

    // Everything erased: the list is read again.
    EXPECT_TRUE(runToEnd(device.eraseFlashMemory({})).finished);
    ASSERT_TRUE(retrieved.wait());
    EXPECT_TRUE(syncer->presetInfoList().data().isEmpty());
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(PresetListSyncerTest, flashEraseOfADeviceWithoutSyncerRunsAlone)
{
    PresetStoreMockDevice bare;
    EXPECT_TRUE(runToEnd(bare.eraseFlashMemory({})).finished);
    bare.setActivePreset({1, false, 0}, {1, false, 0}, false); // no syncer: nothing happens
}

TEST_F(PresetListSyncerTest, returnToEncoderSettingReadsTheActivePreset)
{
    readList();
    device.store().setEncoderIdx({3, false, 0});
    QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);
    SimpleCommandRequest *request = syncer->returnToEncoderSetting();
    EXPECT_EQ(changed.size(), 1);
    QPointer<AbstractRequest> followUp = request->followUpRequest;
    EXPECT_TRUE(ZkTest::bothFinish(request, followUp));
    EXPECT_EQ(syncer->activePresetPosition(), 2);
}

} // namespace PresetListSyncerTests
