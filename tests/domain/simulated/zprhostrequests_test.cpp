#include "zprfixture.h"

#include <base/devices/activepresetidrequest.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <domain/sync/syncmanageramp.h>
#include <domain/userpresets/userpresetcontext.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace ZprHostRequestTests {

using ZprTest::runRequest;
using ZprTest::ZprDeviceTest;
using Index = Lzk::PresetInfoList::Index;
using ErrCode = Lzk::DeviceError::ErrCode;
using Reason = Lzk::AbstractRequest::FailureReason;

const Index baseSlot{2, false, 0};

// The requests of the program's device layer against the module, through its communicator.
class ZprHostTest : public ZprDeviceTest
{
protected:
    Lzk::PresetListSyncer *syncer() const { return device->presetListSyncer(); }

    void storeFactoryPresets()
    {
        for (const char *name : {"Zero", "One", "Two"})
            device->addPreset(basePreset(name, 2, 4).get(), false);
    }
};

TEST_F(ZprHostTest, deviceDataAndPresetListAreRead)
{
    storeFactoryPresets();
    auto *data = new Lzk::RetrieveDeviceDataRequest(device.get());
    Lzk::DeviceData read;
    Lzk::DeviceDataExtension extension;
    QObject::connect(data, &Lzk::AbstractRequest::finished, data, [&] {
        read = data->deviceData();
        extension = data->extension();
    });
    data->send();
    ASSERT_TRUE(runRequest(data).finished);
    EXPECT_EQ(read.name(), "Zpr");
    EXPECT_EQ(extension, device->deviceDataExtension());

    auto *list = new Lzk::RetrievePresetListRequest(device.get());
    Lzk::PresetInfoList presets;
    QObject::connect(
        list, &Lzk::AbstractRequest::finished, list, [&] { presets = list->presetInfoList(); });
    list->send();
    ASSERT_TRUE(runRequest(list).finished);
    ASSERT_EQ(presets.data().size(), 3);
    EXPECT_EQ(presets.name(2), "Two");
    EXPECT_EQ(presets.presetIdx(2), (Index{2, false, 0}));
}

TEST_F(ZprHostTest, recallStoreReadAndDeleteThroughTheRequests)
{
    storeFactoryPresets();
    EXPECT_TRUE(runRequest(device->sendRecallRequest(baseSlot, {})).finished);
    EXPECT_EQ(device->activeIdx(), baseSlot);

    auto *active = device->sendActivePresetIdRequest();
    Index activeIdx;
    bool dirty = true;
    QObject::connect(active, &Lzk::AbstractRequest::finished, active, [&] {
        activeIdx = active->idx();
        dirty = active->dirty();
    });
    ASSERT_TRUE(runRequest(active).finished);
    EXPECT_EQ(activeIdx, baseSlot);
    EXPECT_FALSE(dirty);

    const auto stored = basePreset("Stored", 2, 4);
    EXPECT_TRUE(
        runRequest(device->submitPresetToPresetIdx(*stored, Index{6, false, 0}, false)).finished);
    EXPECT_EQ(device->presetList().data().last().name, "Stored");

    auto *retrieve = device->sendRetrievePresetRequest(Index{6, false, 0});
    QString retrievedName;
    QObject::connect(retrieve, &Lzk::AbstractRequest::finished, retrieve, [&] {
        const auto preset
            = device->binaryConverter()->buildPresetFromBinary(retrieve->rawParts().value(0));
        retrievedName = preset->readValue(Lzk::TIAddr{"device", "name"}).toString();
    });
    ASSERT_TRUE(runRequest(retrieve).finished);
    EXPECT_EQ(retrievedName, "Stored");

    auto *erase = new Lzk::SimpleCommandRequest(device.get(), [](const auto *factory) {
        return QList<Lzk::DeviceCommand>{factory->erasePresetCmd(Index{6, false, 0}, 0)};
    });
    erase->send();
    EXPECT_TRUE(runRequest(erase).finished);
    EXPECT_FALSE(device->hasStoredPreset(Index{6, false, 0}));
    EXPECT_EQ(device->presetList().data().size(), 3);
}

TEST_F(ZprHostTest, refusalsReachTheRequestAsDeviceErrors)
{
    const ZprTest::Ending recall = runRequest(device->sendRecallRequest(Index{9, false, 0}, {}));
    EXPECT_EQ(recall.failure, Reason::Rejected);
    EXPECT_EQ(recall.error, ErrCode::UNKNOWN_RESOURCE);

    const ZprTest::Ending junk = runRequest(
        device->submitRawPresetToPresetIdx({QByteArray("junk")}, Index{1, false, 0}, false));
    EXPECT_EQ(junk.failure, Reason::Rejected);
    EXPECT_EQ(junk.error, ErrCode::INTERNAL);
}

TEST_F(ZprHostTest, offlineDeviceLetsRequestsTimeOut)
{
    device->setOnline(false);
    auto *data = new Lzk::RetrieveDeviceDataRequest(device.get());
    data->send();
    EXPECT_EQ(runRequest(data).failure, Reason::TimedOut);
    EXPECT_EQ(runRequest(device->sendRecallRequest(baseSlot, {})).failure, Reason::TimedOut);
}

TEST_F(ZprHostTest, presetListSyncerFollowsTheDevice)
{
    storeFactoryPresets();
    ASSERT_TRUE(runRequest(syncer()->resyncPresetList()).finished);
    EXPECT_EQ(syncer()->presetInfoList().data().size(), 3);

    // A new user preset on base 2, written by the syncer and read back.
    auto user = userPresetOn(*basePreset("Two", 2, 4), 2, "Mine");
    auto *submit = syncer()->submitNewPreset(*user, true, false);
    ASSERT_NE(submit, nullptr);
    const Index written = submit->index();
    ASSERT_TRUE(runRequest(submit).finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncer()->presetInfoList().data().size() == 4; }));
    EXPECT_EQ(syncer()->presetInfoList().data().last().idx, written);
    EXPECT_EQ(syncer()->presetInfoList().data().last().baseIdx.idx, 2);

    QSignalSpy changed(syncer(), &Lzk::PresetListSyncer::activePresetChanged);
    ASSERT_TRUE(runRequest(syncer()->recallPresetByIdx(written, {})).finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncer()->activeIdx() == written; }));
    EXPECT_EQ(syncer()->baseIdx(), std::optional<Index>(baseSlot));
    EXPECT_FALSE(syncer()->isDirty());
    EXPECT_GE(changed.size(), 1);

    ASSERT_TRUE(runRequest(syncer()->reorderPresets({written.idx}, true)).finished);
    ASSERT_TRUE(runRequest(syncer()->erasePresetByIdx(written, false, 0)).finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncer()->presetInfoList().data().size() == 3; }));
    // The device fell back to the base preset, marked changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncer()->activeIdx() == baseSlot; }));
    EXPECT_TRUE(syncer()->isDirty());
}

TEST_F(ZprHostTest, ampSyncManagerReadsTheLiveUserPresetWithItsBase)
{
    device->setPreset(baseSlot, imageOf(*basePreset("Base", 2, 4)));
    auto base = device->binaryConverter()->buildPresetFromBinary(device->responsePreset(baseSlot));
    const Index userSlot = device->addPreset(userPresetOn(*base, 2, "Mine").get(), true);
    ASSERT_FALSE(refusal(command(4, false, bytes({0, 0x0A, userSlot.idx, 0}))));

    auto working = s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
    Lzl::SyncManagerAmp manager(working.get(), device.get());
    ASSERT_TRUE(runRequest(syncer()->resyncActivePresetState()).finished);
    ASSERT_EQ(syncer()->baseIdx(), std::optional<Index>(baseSlot));

    int successes = 0;
    int failures = 0;
    manager.resyncPreset([&] { ++successes; }, [&] { ++failures; }, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes + failures > 0; }));
    EXPECT_EQ(successes, 1);
    ASSERT_NE(manager.userPresetContext()->basePreset(), nullptr);
    EXPECT_EQ(manager.userPresetContext()->basePreset()->readValue(Lzk::TIAddr{"device", "name"}),
              QStringLiteral("Base"));
    EXPECT_EQ(manager.currentLinkStateForCategory(Lzl::AbstractSyncManager::PresetLink),
              Lzl::AbstractSyncManager::LinkState::InSync);
    ZkTest::settle();
}

} // namespace ZprHostRequestTests
