#include "jxpresetrepo.h"
#include "presetstore.h"
#include "requestwatch.h"
#include "testdevices.h"

#include <base/binary/binaryconverter.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/renamepresetrequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace PresetsEndToEndTests {

using namespace Lzk;
using ZkTest::JxPresetRepo;
using ZkTest::runToEnd;
using Index = PresetInfoList::Index;

QString nameOf(const DPreset &preset)
{
    return preset.deviceItem()->childData(u"name", 0).toString();
}

// Real presets on a mock device that keeps them: every operation goes through the syncer and
// its follow-up reads, and the copy is compared with what the device holds.
class PresetsEndToEnd : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The last active-preset reading is still on its way to the device.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !syncer->ongoingActivePresetStateReq(); }));
        ZkTest::settle();
    }

    PresetsEndToEnd()
    {
        device.setAnswerDelay(2);
        device.setPresetListSyncer(syncer);
        device.store().setNamer([this](const QByteArray &image) {
            return nameOf(*device.binaryConverter()->buildPresetFromBinary(image));
        });
    }

    // Waits for the list reading that follows a write.
    void waitForList(QSignalSpy &retrieved, int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return retrieved.size() >= count; }, 5000));
    }

    QByteArray imageOf(const DPreset &preset) const
    {
        return device.binaryConverter()->convertPresetToBinary(preset);
    }

    JxPresetRepo repo;
    ZkTest::PresetStoreMockDevice device{&repo, JxPresetRepo::deviceData(1, 1)};
    PresetListSyncerUserBase *syncer = new PresetListSyncerUserBase(&device);
};

TEST_F(PresetsEndToEnd, storeRetrieveRenameRecallEraseAgainstTheDevice)
{
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);
    const auto left = repo.makePreset(QStringLiteral("Stage Left"), {4});
    const auto right = repo.makePreset(QStringLiteral("Stage Right"), {2});

    // Store: new presets get slots 0 and 1; each write is followed by a list reading.
    EXPECT_TRUE(runToEnd(syncer->submitNewPreset(*left, false, false)).finished);
    EXPECT_TRUE(runToEnd(syncer->submitNewPreset(*right, false, false)).finished);
    waitForList(retrieved, 2);
    const PresetInfoList &list = syncer->presetInfoList();
    ASSERT_EQ(list.data().size(), 2);
    EXPECT_EQ(list.name(0), "Stage Left");
    EXPECT_EQ(list.presetIdx(1), (Index{1, false, 0}));
    EXPECT_EQ(syncer->startupPresetPosition(), 1);

    // Retrieve by position gives the stored preset back.
    std::unique_ptr<DPreset> read;
    RetrievePresetRequest *retrieve = syncer->retrieveMultiPresetByPos(1);
    QObject::connect(
        retrieve, &AbstractRequest::finished, retrieve, [&] { read = retrieve->takePresetUP(); });
    EXPECT_TRUE(runToEnd(retrieve).finished);
    ASSERT_TRUE(read);
    EXPECT_EQ(imageOf(*read), imageOf(*right));

    // Recall, then rename the active preset: the rename recalls it again silently.
    EXPECT_TRUE(runToEnd(syncer->recallPresetByPos(0, {})).finished);
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->activePresetPosition() == 0; }));
    EXPECT_EQ(device.store().liveImage(), imageOf(*left));
    QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);
    EXPECT_TRUE(
        runToEnd(new RenamePresetRequest(&device, QStringLiteral("Main L"), {0, false, 0}, syncer))
            .finished);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
    EXPECT_EQ(syncer->presetInfoList().name(0), "Main L");
    EXPECT_EQ(nameOf(*device.binaryConverter()->buildPresetFromBinary(device.store().liveImage())),
              "Main L");

    // Writing the live preset from outside marks it changed; from the program it is re-read.
    EXPECT_TRUE(runToEnd(syncer->submitActivePreset(*right, false, true)).finished);
    EXPECT_TRUE(syncer->isDirty());
    EXPECT_EQ(device.store().liveImage(), imageOf(*right));
    EXPECT_TRUE(runToEnd(syncer->submitActivePreset(*left, false, false)).finished);
    EXPECT_EQ(changed.size(), 1);

    // Erase the first slot: the list follows.
    SimpleCommandRequest *erase = syncer->erasePresetByIdx({0, false, 0}, false, 255);
    QPointer<AbstractRequest> followUp = erase->followUpRequest;
    EXPECT_TRUE(ZkTest::bothFinish(erase, followUp));
    ASSERT_EQ(syncer->presetInfoList().data().size(), 1);
    EXPECT_EQ(syncer->presetInfoList().name(0), "Stage Right");
}

TEST(PresetsOverTheWire, threePartPresetGoesPartByPartAndReadsBackEqual)
{
    constexpr quint32 uid = 0x3C0;
    ZkTest::UdpWireLink link(uid);
    ZkTest::PresetStoreResponder responder(3);
    link.engine().setResponder(&responder);
    JxPresetRepo repo;
    ZkTest::WireDevice device(link.communicator(), link.peer(), uid, 3);
    device.setDeviceData(JxPresetRepo::deviceData(3));
    BinaryConverter converter(&repo);
    device.setBinaryConverter(&converter);
    device.setPresetPreprocessor(repo.presetPreprocessor(device.typeId()));
    auto *syncer = new PresetListSyncerUserBase(&device);
    QSignalSpy retrieved(syncer, &PresetListSyncer::retrievedPresetList);

    const auto preset = repo.makePreset(QStringLiteral("Cluster"), {2, 3, 1});
    const QList<QByteArray> images = converter.preprocAndConvertPresetToBinary(
        *preset, *device.presetPreprocessor(), device.deviceData());
    ASSERT_EQ(images.size(), 3);

    EXPECT_TRUE(runToEnd(syncer->submitPresetToIdx(*preset, {4, false, 0}, false), 15000).finished);
    EXPECT_EQ(responder.store().writtenComponents(), (QList<int>{0, 1, 2}));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(responder.store().entries(c).size(), 1);
        EXPECT_EQ(responder.store().entries(c).first().idx, (Index{4, false, 0}));
        EXPECT_EQ(responder.store().entries(c).first().image, images.at(c));
    }
    // The follow-up reading asks every component.
    ASSERT_TRUE(retrieved.wait(5000));
    EXPECT_EQ(syncer->presetInfoList().componentCount(), 3);

    std::unique_ptr<DPreset> read;
    RetrievePresetRequest *retrieve = syncer->retrieveMultiPresetByIdx({4, false, 0});
    QObject::connect(
        retrieve, &AbstractRequest::finished, retrieve, [&] { read = retrieve->takePresetUP(); });
    EXPECT_TRUE(runToEnd(retrieve, 15000).finished);
    ASSERT_TRUE(read);
    EXPECT_EQ(converter.convertPresetToBinary(*read), converter.convertPresetToBinary(*preset));
    EXPECT_EQ(nameOf(*read), "Cluster");
    link.drain();
}

} // namespace PresetsEndToEndTests
