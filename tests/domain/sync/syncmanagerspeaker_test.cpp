#include <base/device/devicedataextension.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/deviceerror.h>
#include <domain/sync/syncmanagerspeaker.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <tests/base/devices/jxpresetrepo.h>
#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/domain/config/shippedrepotest.h>

namespace {

using Lzl::AbstractSyncManager;
using Lzl::SyncManagerSpeaker;
using LinkState = AbstractSyncManager::LinkState;
using ErrCode = Lzk::DeviceError::ErrCode;

// A loudspeaker that keeps its presets like the preset store device, and can be told to
// reject every command with a device error.
class SpeakerDevice final : public Lzk::MockDevice
{
public:
    SpeakerDevice(const Lzk::DeviceConfigRepo *repo, const Lzk::DeviceData &data)
        : MockDevice(repo, data)
        , m_presets(repo, data)
    {}

    Lzk::DeviceData deviceData() const override { return m_presets.deviceData(); }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return extension; }
    quint32 uniqueId() const override { return m_presets.uniqueId(); }
    std::pair<Lzk::AbstractHeaderPtr, QByteArray> executeCmd(const Lzk::DeviceCommand &cmd) override
    {
        if (rejectWith)
            throw Lzk::MockDeviceError(Lzk::DeviceError(*rejectWith));
        const auto *command = dynamic_cast<const Lzk::BasicHeader *>(cmd.header.get());
        if (command && command->msgType() == int(Lzk::V2MsgType::DeviceData)
            && !command->isRequest()) {
            // Device-data writes are only recorded.
            dataWrites.append(command->msgData());
            auto header = std::make_shared<Lzk::BasicHeader>();
            header->setMsgType(command->msgTypeEnum());
            header->setSeqNo(command->seqNo());
            header->setComponentId(command->componentId());
            header->setUniqueId(uniqueId());
            header->setFlag(Lzk::BasicHeader::StatusBit::RES, true);
            return {header, {}};
        }
        return m_presets.executeCmd(cmd);
    }

    ZkTest::PresetStore &store() { return m_presets.store(); }

    std::optional<ErrCode> rejectWith;
    QList<QByteArray> dataWrites;
    Lzk::DeviceDataExtension extension;

private:
    ZkTest::PresetStoreMockDevice m_presets;
};

// Each callback records its tag, so the order of the answers shows.
struct Answers
{
    QList<QString> calls;

    AbstractSyncManager::Callback tag(const QString &text)
    {
        return [this, text] { calls.append(text); };
    }
};

class SyncManagerSpeakerTest : public ::testing::Test
{
protected:
    explicit SyncManagerSpeakerTest(const Lzk::DeviceData &data
                                    = ZkTest::JxPresetRepo::deviceData(1, 1))
        : device(&repo, data)
    {
        device.setAnswerDelay(1);
        device.setPresetListSyncer(syncer);
        // What the loudspeaker runs now.
        const auto live = repo.makePreset(QStringLiteral("Live"), {3});
        EXPECT_TRUE(ZkTest::runToEnd(syncer->submitActivePreset(*live, false, true)).finished);
        manager = std::make_unique<SyncManagerSpeaker>(working.get(), &device);
    }

    void TearDown() override
    {
        // A list reading ends with a read of the active-preset state.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !syncer->ongoingActivePresetStateReq(); }));
        manager.reset();
        ZkTest::settle();
    }

    LinkState presetState() const
    {
        return manager->currentLinkStateForCategory(AbstractSyncManager::PresetLink);
    }

    QString workingName() const { return working->deviceItem()->childData(u"name", 0).toString(); }

    bool waitForAnswers(const Answers &answers, int n)
    {
        return QTest::qWaitFor([&] { return answers.calls.size() >= n; }, 10000);
    }

    ZkTest::JxPresetRepo repo;
    SpeakerDevice device;
    Lzk::PresetListSyncerUserBase *syncer = new Lzk::PresetListSyncerUserBase(&device);
    std::unique_ptr<Lzk::DPreset> working = repo.makePreset(QStringLiteral("Working"), {3});
    std::unique_ptr<SyncManagerSpeaker> manager;
};

TEST_F(SyncManagerSpeakerTest, readsQueuedBehindOneReadAreAnsweredInCallOrder)
{
    // What one read costs on the wire.
    Answers solo;
    int before = device.store().nCommands();
    manager->resyncPreset(solo.tag("ok"), solo.tag("fail"), false);
    ASSERT_TRUE(waitForAnswers(solo, 1));
    ZkTest::settle();
    const int oneRead = device.store().nCommands() - before;
    ASSERT_GT(oneRead, 0);

    Answers answers;
    before = device.store().nCommands();
    manager->resyncPreset(answers.tag("ok 1"), answers.tag("fail 1"), false);
    manager->resyncPreset(answers.tag("ok 2"), answers.tag("fail 2"), false);
    manager->resyncPreset(answers.tag("ok 3"), answers.tag("fail 3"), false);
    EXPECT_EQ(presetState(), AbstractSyncManager::Syncing);

    ASSERT_TRUE(waitForAnswers(answers, 3));
    ZkTest::settle();
    EXPECT_EQ(answers.calls, (QList<QString>{"ok 1", "ok 2", "ok 3"}));
    // The later calls started no read of their own.
    EXPECT_EQ(device.store().nCommands() - before, oneRead);
    EXPECT_EQ(workingName(), "Live");
    EXPECT_EQ(presetState(), AbstractSyncManager::InSync);

    // The queue was emptied: a later read answers only its own caller.
    manager->resyncPreset(answers.tag("ok 4"), answers.tag("fail 4"), false);
    ASSERT_TRUE(waitForAnswers(answers, 4));
    ZkTest::settle();
    EXPECT_EQ(answers.calls.size(), 4);
    EXPECT_EQ(answers.calls.last(), "ok 4");
}

TEST_F(SyncManagerSpeakerTest, failedReadsGiveUnreadableOnlyForAMissingResource)
{
    struct Case
    {
        std::optional<ErrCode> rejection; // none: the device is gone and the read times out
        LinkState expected;
    };
    const Case cases[] = {
        {ErrCode::UNKNOWN_RESOURCE, AbstractSyncManager::Unreadable},
        {ErrCode::BAD_REQUEST, AbstractSyncManager::OutOfSync},
        {std::nullopt, AbstractSyncManager::OutOfSync},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rejection ? int(*c.rejection) : -1);
        device.rejectWith = c.rejection;
        device.setOnline(c.rejection.has_value());
        Answers answers;
        manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
        ASSERT_TRUE(waitForAnswers(answers, 1));
        ZkTest::settle();
        EXPECT_EQ(answers.calls, QList<QString>{"fail"});
        EXPECT_EQ(presetState(), c.expected);
        // Nothing of the failed read reached the working preset.
        EXPECT_EQ(workingName(), "Working");
    }
}

TEST_F(SyncManagerSpeakerTest, onlyChangesOtherThanTheDeviceNameMarkThePresetOutOfStep)
{
    Answers answers;
    manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
    ASSERT_TRUE(waitForAnswers(answers, 1));
    ASSERT_EQ(presetState(), AbstractSyncManager::InSync);

    working->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Renamed"), false);
    EXPECT_EQ(workingName(), "Renamed");
    EXPECT_EQ(presetState(), AbstractSyncManager::InSync);

    working->writeValue(Lzk::TIAddr{"device", "output", 0, "delay"}, 55, false);
    EXPECT_EQ(presetState(), AbstractSyncManager::OutOfSync);
}

TEST_F(SyncManagerSpeakerTest, userInputSendsTheSelectionThenThePilotTone)
{
    // A plain input type is not this device's kind of choice.
    EXPECT_EQ(manager->submitUserInput(Lzk::UserInputType(1)), nullptr);
    EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::DeviceDataLink),
              AbstractSyncManager::OutOfSync);
    EXPECT_TRUE(device.dataWrites.isEmpty());

    AbstractSyncManager::InputSelectPlusPT choice;
    choice.sendPilotTone = true;
    Lzk::AbstractRequest *request = manager->submitUserInput(choice);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::DeviceDataLink),
              AbstractSyncManager::Syncing);
    EXPECT_TRUE(ZkTest::runToEnd(request).finished);
    EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::DeviceDataLink),
              AbstractSyncManager::InSync);
    ASSERT_EQ(device.dataWrites.size(), 2);
    EXPECT_TRUE(device.dataWrites.at(0).contains(choice.inputSelect.buildDeviceDataExt()));
    EXPECT_TRUE(device.dataWrites.at(1).contains(choice.pilotTone.buildDeviceDataExt()));

    device.dataWrites.clear();
    choice.sendPilotTone = false;
    EXPECT_TRUE(ZkTest::runToEnd(manager->submitUserInput(choice)).finished);
    EXPECT_EQ(device.dataWrites.size(), 1);
}

TEST_F(SyncManagerSpeakerTest, readAskedForDuringAnExternalUploadIsAnsweredWhenItEnds)
{
    working->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Uploaded"), false);
    const auto upload = ZkTest::watch(manager->syncPresetToDevice(true));
    const int commandsDuringUpload = device.store().nCommands();
    Answers answers;
    manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
    // Held back while the upload runs.
    EXPECT_EQ(device.store().nCommands(), commandsDuringUpload);

    ASSERT_TRUE(waitForAnswers(answers, 1));
    ZkTest::settle();
    EXPECT_TRUE(upload->finished);
    EXPECT_EQ(answers.calls, QList<QString>{"ok"});
    EXPECT_EQ(presetState(), AbstractSyncManager::InSync);
    // What the read brought back is what went up.
    EXPECT_EQ(workingName(), "Uploaded");
}

TEST_F(SyncManagerSpeakerTest, announcedChangeDuringAReadQueuedWithFailOnCancelAnswersAtOnce)
{
    const Lzl::LinkInterest interest({AbstractSyncManager::PresetLink}, manager.get());
    // Registering the interest reads the preset; let that read end first.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return presetState() != AbstractSyncManager::Syncing; }, 5000));
    ZkTest::settle();

    Answers answers;
    manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), true);
    emit syncer->activePresetChanged();
    EXPECT_EQ(answers.calls, QList<QString>{"fail"});
    // The new read starts with an empty queue and ends in step.
    EXPECT_EQ(presetState(), AbstractSyncManager::Syncing);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return presetState() == AbstractSyncManager::InSync; }, 5000));
    EXPECT_EQ(answers.calls, QList<QString>{"fail"});
}

TEST_F(SyncManagerSpeakerTest,
       announcedChangeDuringAReadQueuedWithoutFailOnCancelIsAnsweredByTheNextRead)
{
    const Lzl::LinkInterest interest({AbstractSyncManager::PresetLink}, manager.get());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return presetState() != AbstractSyncManager::Syncing; }, 5000));
    ZkTest::settle();

    Answers answers;
    manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
    emit syncer->activePresetChanged();
    // The aborted read answers nobody; the callers wait for the new one.
    EXPECT_TRUE(answers.calls.isEmpty());
    EXPECT_EQ(presetState(), AbstractSyncManager::Syncing);
    ASSERT_TRUE(waitForAnswers(answers, 1));
    ZkTest::settle();
    EXPECT_EQ(answers.calls, QList<QString>{"ok"});
    EXPECT_EQ(presetState(), AbstractSyncManager::InSync);
}

TEST_F(SyncManagerSpeakerTest, newPresetIsStoredUnderItsNameAndRecalledSilently)
{
    QSignalSpy announced(syncer, &Lzk::PresetListSyncer::activePresetChanged);
    auto *upload
        = static_cast<Lzk::SubmitPresetRequest *>(manager->submitCurrentAsNewPreset("Stage"));
    const Lzk::PresetInfoList::Index slot = upload->index();
    EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::PresetListLink),
              AbstractSyncManager::Syncing);
    EXPECT_TRUE(ZkTest::runToEnd(upload).finished);

    ASSERT_TRUE(QTest::qWaitFor([&] { return device.store().activeIdx() == slot; }, 5000));
    // The silent recall's follow-up read brings the syncer's copy in line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return syncer->activeIdx() == slot; }, 5000));
    ZkTest::settle();
    EXPECT_EQ(workingName(), "Stage");
    EXPECT_EQ(announced.size(), 0);
}

TEST_F(SyncManagerSpeakerTest, announcedChangeDuringANewPresetUploadCancelsTheRecall)
{
    QSignalSpy listRead(syncer, &Lzk::PresetListSyncer::retrievedPresetList);
    auto *upload = manager->submitCurrentAsNewPreset("Stage");
    const auto outcome = ZkTest::watch(upload);
    emit syncer->activePresetChanged();
    EXPECT_TRUE(ZkTest::waitFor(outcome).finished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listRead.size() > 0; }, 5000));
    ZkTest::settle();
    EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::PresetListLink),
              AbstractSyncManager::InSync);
    // Nobody is interested in the preset: the change only marks it out of step.
    EXPECT_EQ(presetState(), AbstractSyncManager::OutOfSync);
    EXPECT_EQ(device.store().activeIdx(), Lzk::PresetInfoList::ActiveIndex);
}

// A loudspeaker of the other family expects the other preset type.
class OtherFamilySpeakerTest : public SyncManagerSpeakerTest
{
protected:
    OtherFamilySpeakerTest()
        : SyncManagerSpeakerTest(otherFamily())
    {}

    static Lzk::DeviceData otherFamily()
    {
        Lzk::DeviceData data = ZkTest::JxPresetRepo::deviceData(1, 1);
        data.data().deviceTypeId = 273;
        return data;
    }
};

TEST_F(OtherFamilySpeakerTest, readPresetOfAnotherTypeIsUnreadableButReplacesTheWorkingPreset)
{
    EXPECT_TRUE(SyncManagerSpeaker::matchesDtiStatic(device.deviceData().typeId()));
    EXPECT_TRUE(SyncManagerSpeaker::matchesDtiStatic(Lzk::DeviceTypeId{257}));
    EXPECT_FALSE(SyncManagerSpeaker::matchesDtiStatic(Lzk::DeviceTypeId{64}));

    Answers answers;
    manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
    ASSERT_TRUE(waitForAnswers(answers, 1));
    ZkTest::settle();
    EXPECT_EQ(answers.calls, QList<QString>{"fail"});
    EXPECT_EQ(presetState(), AbstractSyncManager::Unreadable);
    EXPECT_EQ(workingName(), "Live");
}

// A loudspeaker of the family whose presets carry a component spec: one component of model 12.
class SpeakerSpecCheckTest : public ShippedRepoTest
{
protected:
    static constexpr quint16 modelId = 12;

    SpeakerSpecCheckTest()
        : device(s_repo, speakerData())
    {
        device.extension = Lzk::DeviceDataExtension({modelInfoBlock(modelId)});
        device.setAnswerDelay(1);
        device.setPresetListSyncer(syncer);
        working = makePreset();
        manager = std::make_unique<SyncManagerSpeaker>(working.get(), &device);
    }

    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !syncer->ongoingActivePresetStateReq(); }));
        manager.reset();
        ZkTest::settle();
    }

    static Lzk::DeviceData speakerData()
    {
        Lzk::DeviceData data = ZkTest::JxPresetRepo::deviceData(1, 1);
        data.data().deviceTypeId = 273;
        return data;
    }

    // Type 4, its length, a 24-byte name, the model id little-endian at byte 26.
    static QByteArray modelInfoBlock(quint16 id)
    {
        QByteArray record(50, '\0');
        record[0] = 4;
        record[1] = char(record.size());
        record.replace(2, 4, "Spkr");
        record[26] = char(id & 0xff);
        record[27] = char(id >> 8);
        return record;
    }

    static std::unique_ptr<Lzk::DPreset> makePreset()
    {
        auto preset = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{252});
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), 1);
        return preset;
    }

    static Lzk::TreeItem *specItem(const Lzk::DPreset &preset)
    {
        return preset.itemForAddressOrNull(Lzk::TIAddr{"device", "component-spec-mini"});
    }

    SpeakerDevice device;
    Lzk::PresetListSyncerUserBase *syncer = new Lzk::PresetListSyncerUserBase(&device);
    std::unique_ptr<Lzk::DPreset> working;
    std::unique_ptr<SyncManagerSpeaker> manager;
};

TEST_F(SpeakerSpecCheckTest, readPresetIsCheckedAgainstTheComponentSpecOfTheDevice)
{
    const Lzk::DeviceSpecMini deviceSpec = Lzk::deviceSpecMini(&device);
    ASSERT_EQ(deviceSpec.modelIds, QList<quint16>{modelId});
    ASSERT_FALSE(deviceSpec.isUndefined());
    const Lzk::DeviceSpecMini otherModel(deviceSpec.vendorId, deviceSpec.deviceTypeId, {13});
    const Lzk::DeviceSpecMini otherVendor(Lzk::VendorId{7}, deviceSpec.deviceTypeId, {modelId});
    const Lzk::DeviceSpecMini twoComponents(
        deviceSpec.vendorId, deviceSpec.deviceTypeId, {modelId, modelId});

    struct Case
    {
        const char *name;
        Lzk::DeviceSpecMini stored;
        LinkState expected;
        Lzk::DeviceSpecMini afterwards; // in the working preset
    };
    const Case cases[] = {
        {"the device's own spec", deviceSpec, AbstractSyncManager::InSync, deviceSpec},
        {"no spec defined takes the device's", {}, AbstractSyncManager::InSync, deviceSpec},
        {"another model", otherModel, AbstractSyncManager::Unreadable, otherModel},
        {"another vendor", otherVendor, AbstractSyncManager::Unreadable, otherVendor},
        {"more components", twoComponents, AbstractSyncManager::Unreadable, twoComponents},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto live = makePreset();
        if (c.stored.isUndefined()) {
            // The item keeps at least one model id; vendor and type alone make it undefined.
            specItem(*live)->setChildData(u"vendor-id", int(Lzk::undefinedVendorId));
            specItem(*live)->setChildData(u"device-type-id", 0);
        } else {
            Lzk::setDeviceSpecMiniOnItem(c.stored, *specItem(*live));
        }
        ASSERT_TRUE(ZkTest::runToEnd(syncer->submitActivePreset(*live, false, true)).finished);
        ZkTest::settle();

        Answers answers;
        manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.calls.isEmpty(); }, 10000));
        ZkTest::settle();
        const bool inSync = c.expected == AbstractSyncManager::InSync;
        EXPECT_EQ(answers.calls, QList<QString>{inSync ? "ok" : "fail"});
        EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::PresetLink),
                  c.expected);
        // The read replaced the working preset's content either way.
        EXPECT_EQ(Lzk::deviceSpecMiniFromItem(specItem(*working)), c.afterwards);
    }
}

TEST_F(SpeakerSpecCheckTest, aNewComponentSpecRereadsThePresetListsUnlessAReadRuns)
{
    const int listMsg = int(Lzk::V2MsgType::PresetList);
    const auto listState = [this] {
        return manager->currentLinkStateForCategory(AbstractSyncManager::PresetListLink);
    };
    const auto newSpec = [this](quint16 model) {
        device.extension = Lzk::DeviceDataExtension({modelInfoBlock(model)});
        emit device.deviceDataChanged(&device);
    };

    int before = device.store().count(listMsg);
    newSpec(13);
    EXPECT_EQ(listState(), AbstractSyncManager::Syncing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listState() == AbstractSyncManager::InSync; }));
    ZkTest::settle();
    const int oneRead = device.store().count(listMsg) - before;
    ASSERT_GT(oneRead, 0);

    // Device data with the same spec reads nothing.
    before = device.store().count(listMsg);
    newSpec(13);
    ZkTest::settle();
    EXPECT_EQ(device.store().count(listMsg), before);

    // A read that runs already covers a spec that changes meanwhile.
    manager->resyncCategory(AbstractSyncManager::PresetListLink);
    newSpec(14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listState() == AbstractSyncManager::InSync; }));
    ZkTest::settle();
    EXPECT_EQ(device.store().count(listMsg) - before, oneRead);
}

} // namespace
