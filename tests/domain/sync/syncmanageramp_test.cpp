#include <base/binary/binaryconverter.h>
#include <base/device/deviceenums.h>
#include <base/device/idtables.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <domain/sync/syncmanageramp.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/support/logcapture.h>

namespace SyncManagerAmpTests {

using Lzl::SyncFail;
using Lzl::SyncManagerAmp;
using Cat = Lzl::AbstractSyncManager::LinkCategory;
using LinkState = Lzl::AbstractSyncManager::LinkState;

constexpr quint16 ampModuleType = 135;

// A scripted amp module with its manager; device data writes carrying `refused` bytes are
// refused by the device.
class SyncManagerAmpTest : public ShippedRepoTest
{
protected:
    SyncManagerAmpTest()
        : device(Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Amp"), ampModuleType)))
    {
        device.setPresetListSyncer(new Lzk::PresetListSyncerUserBase(&device));
        device.setScript([this](const Lzk::DeviceCommand &cmd) {
            const QByteArray sent = cmd.header->msgData() + cmd.blockData;
            const bool refusedPreset
                = refusePresets && cmd.header->msgType() == int(Lzk::V2MsgType::Preset);
            if (refusedPreset || (!refused.isEmpty() && sent.contains(refused)))
                throw Lzk::MockDeviceError(
                    Lzk::DeviceError(Lzk::DeviceError::ErrCode::BAD_REQUEST));
            return device.reply(cmd);
        });
        working = s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
        manager = std::make_unique<SyncManagerAmp>(working.get(), &device);
    }
    ~SyncManagerAmpTest() override
    {
        // Reads the test did not wait for end before the device goes.
        ZkTest::settle();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int binaryGain(double gainDb) const
    {
        return working->presetDescription()
            ->itemDescriptionByXmlTag(QStringLiteral("gain"))
            ->binaryValueFromVariant(gainDb);
    }

    // Device data writes that left, by kind of record.
    QList<QByteArray> sentContaining(const QByteArray &head) const
    {
        QList<QByteArray> found;
        for (const Lzk::DeviceCommand &cmd : device.executed()) {
            const QByteArray sent = cmd.header->msgData() + cmd.blockData;
            if (cmd.header->msgType() == int(Lzk::V2MsgType::DeviceData) && sent.contains(head))
                found.append(sent);
        }
        return found;
    }

    int countSent(Lzk::V2MsgType type) const
    {
        int n = 0;
        for (const Lzk::DeviceCommand &cmd : device.executed())
            n += cmd.header->msgType() == int(type) ? 1 : 0;
        return n;
    }

    void reportFromDevice(double gainDb, bool mute)
    {
        device.setExtension(Lzk::DeviceDataExtension(
            QList<QByteArray>{SyncManagerAmp::masterGainRecord(binaryGain(gainDb), mute)}));
        emit device.deviceDataChanged(&device);
    }

    bool waitForDeviceData(LinkState state)
    {
        return QTest::qWaitFor(
            [&] { return manager->currentLinkStateForCategory(Cat::DeviceDataLink) == state; });
    }

    ZkTest::ScriptedMockDevice device;
    std::unique_ptr<Lzk::DPreset> working;
    std::unique_ptr<SyncManagerAmp> manager;
    QByteArray refused;
    bool refusePresets = false;
};

TEST_F(SyncManagerAmpTest, masterGainCallsWithinOnePeriodLeaveAsOneRecordWithTheLastValues)
{
    QSignalSpy changed(manager.get(), &SyncManagerAmp::masterGainChanged);
    manager->submitMasterGainMute(-3.0, false);
    manager->submitMasterGainMute(-4.5, true);
    manager->submitMasterGainMute(-6.0, false);
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::DeviceDataLink), LinkState::Syncing);
    // A device report read before the request arrived does not overwrite the user's value.
    reportFromDevice(-20.0, true);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_DOUBLE_EQ(manager->masterGainDb(), -6.0);

    ASSERT_TRUE(waitForDeviceData(LinkState::InSync));
    const QList<QByteArray> records = sentContaining(QByteArray("\x03\x06", 2));
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(
        records.first().contains(SyncManagerAmp::masterGainRecord(binaryGain(-6.0), false)));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_DOUBLE_EQ(changed.first().at(0).toDouble(), -6.0);
    EXPECT_FALSE(changed.first().at(1).toBool());
}

TEST_F(SyncManagerAmpTest, deviceReportsEmitOnlyRealChangesOfGainOrMute)
{
    reportFromDevice(-10.0, false);
    QSignalSpy changed(manager.get(), &SyncManagerAmp::masterGainChanged);
    struct Case
    {
        const char *name;
        double gainDb;
        bool mute;
        bool emits;
    };
    const QList<Case> cases{
        {"same values", -10.0, false, false},
        {"mute alone", -10.0, true, true},
        {"gain alone", -12.0, true, true},
        {"same again", -12.0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        changed.clear();
        reportFromDevice(c.gainDb, c.mute);
        EXPECT_EQ(changed.size(), c.emits ? 1 : 0);
        EXPECT_DOUBLE_EQ(manager->masterGainDb(), c.gainDb);
        EXPECT_EQ(manager->masterMute(), c.mute);
    }
}

TEST_F(SyncManagerAmpTest, aNewerNameRequestSilencesTheOlderOne)
{
    QSignalSpy failures(manager.get(), &SyncManagerAmp::syncFailed);
    refused = "Refused";
    manager->submitName(QStringLiteral("Refused"));
    manager->submitName(QStringLiteral("Accepted"));
    ASSERT_TRUE(waitForDeviceData(LinkState::InSync));
    QTest::qWait(20);
    EXPECT_EQ(failures.size(), 0);
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::DeviceDataLink), LinkState::InSync);
}

TEST_F(SyncManagerAmpTest, aRefusedNameKeepsDeviceDataOutOfSyncUntilTheNextReload)
{
    QSignalSpy failures(manager.get(), &SyncManagerAmp::syncFailed);
    refused = "Refused";
    manager->submitName(QStringLiteral("Refused"));
    ASSERT_TRUE(waitForDeviceData(LinkState::OutOfSync));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().at(0).value<SyncFail>(), SyncFail::NameFailed);

    reportFromDevice(0.0, false);
    reportFromDevice(-1.0, true);
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::DeviceDataLink), LinkState::OutOfSync);

    // Not directly connected: answered at once from the present device data.
    QSignalSpy states(manager.get(), &Lzl::AbstractSyncManager::linkStateChanged);
    manager->resyncCategory(Cat::DeviceDataLink);
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::DeviceDataLink), LinkState::InSync);
    EXPECT_GE(states.size(), 2);
}

TEST_F(SyncManagerAmpTest, anIllegalNameIsRefusedBeforeAnythingIsSent)
{
    const auto before = device.executed().size();
    EXPECT_THROW(manager->submitName(QString()), Lzk::Exception);
    EXPECT_EQ(device.executed().size(), before);
}

TEST_F(SyncManagerAmpTest, userInputIsWrittenAndAFailureIsReported)
{
    QSignalSpy inputs(manager.get(), &SyncManagerAmp::userInputChanged);
    QSignalSpy failures(manager.get(), &SyncManagerAmp::syncFailed);
    const auto input = Lzk::UserInputType(2);
    manager->submitUserInput(input);
    ASSERT_TRUE(waitForDeviceData(LinkState::InSync));
    EXPECT_EQ(sentContaining(SyncManagerAmp::userInputRecord(input)).size(), 1);
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(manager->userInput(), input);

    refused = SyncManagerAmp::userInputRecord(Lzk::UserInputType(3));
    manager->submitUserInput(Lzk::UserInputType(3));
    ASSERT_TRUE(waitForDeviceData(LinkState::OutOfSync));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().at(0).value<SyncFail>(), SyncFail::UserInputFailed);
}

TEST_F(SyncManagerAmpTest, aNewPresetFailureNamesTheStepThatFailed)
{
    struct Case
    {
        const char *name;
        bool holdsBasePreset; // else it is read first, and refused
        SyncFail code;
        bool listRead;
    };
    // This device has no preset conversion: an upload fails on its own.
    const QList<Case> cases{
        {"base preset read refused", false, SyncFail::ObtainBasePresetFailed, true},
        {"upload fails", true, SyncFail::UploadImportedPresetFailed, false},
    };
    refusePresets = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto user = s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
        Lzl::Pup::setPresetReference(user.get(), QStringLiteral("Base"), 2);
        if (c.holdsBasePreset) {
            auto context = std::make_shared<Lzl::UserPresetContext>();
            context->setBasePreset(s_repo->createEmptyPresetUP(Lzk::PresetTypes::Zpr));
            user->setContext(context);
        }
        QSignalSpy failures(manager.get(), &SyncManagerAmp::syncFailed);
        const auto listReadsBefore = countSent(Lzk::V2MsgType::PresetList);
        ASSERT_NE(manager->submitNewPreset(std::move(user)), nullptr);
        EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PresetListLink), LinkState::Syncing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }));
        ZkTest::settle();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures.first().at(0).value<SyncFail>(), c.code);
        EXPECT_EQ(countSent(Lzk::V2MsgType::PresetList) > listReadsBefore, c.listRead);
    }
}

TEST_F(SyncManagerAmpTest, namingSuggestionIsSafeAndFallsBackWhileThePresetIsNotInSync)
{
    manager->setLinkState(Cat::PresetLink, LinkState::Syncing);
    EXPECT_EQ(manager->presetNamingSuggestion(), QStringLiteral("My Preset"));
}

TEST_F(SyncManagerAmpTest, withoutActiveBasePresetAPresetReadFailsAtOnce)
{
    ZkTest::LogCapture log;
    int successes = 0;
    int failures = 0;
    manager->resyncPreset([&] { ++successes; }, [&] { ++failures; }, false);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Broken state: No active base preset set")));
    EXPECT_FALSE(manager->isPresetSyncInProgress());
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PresetLink), LinkState::OutOfSync);
}

} // namespace SyncManagerAmpTests

namespace SyncManagerAmpPresetTests {

using Lzl::SyncFail;
using Lzl::SyncManagerAmp;
using Cat = Lzl::AbstractSyncManager::LinkCategory;
using LinkState = Lzl::AbstractSyncManager::LinkState;
using Index = Lzk::PresetInfoList::Index;

const Index baseSlot{2, false, 0};

// An amp module that keeps its presets, with a base preset "Base" in slot 2, and its manager.
class SyncManagerAmpPresetTest : public ShippedRepoTest
{
protected:
    SyncManagerAmpPresetTest()
        : device(s_repo, Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Amp"), 135)))
    {
        device.setPresetListSyncer(syncer);
        auto base = s_repo->createEmptyPresetUP(Lzk::PresetTypes::Zpr);
        base->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Base"), false);
        device.store().seed(baseSlot,
                            QStringLiteral("Base"),
                            device.binaryConverter()->convertPresetToBinary(*base));
        working = s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
        manager = std::make_unique<SyncManagerAmp>(working.get(), &device);
    }
    ~SyncManagerAmpPresetTest() override
    {
        ZkTest::settle();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ZkTest::PresetStoreMockDevice device;
    Lzk::PresetListSyncerUserBase *syncer = new Lzk::PresetListSyncerUserBase(&device);
    std::unique_ptr<Lzk::DPreset> working;
    std::unique_ptr<SyncManagerAmp> manager;
};

TEST_F(SyncManagerAmpPresetTest, uploadedUserPresetIsReadBackWithItsBasePreset)
{
    device.store().setActive(Lzk::PresetInfoList::ActiveIndex, baseSlot, false);
    manager->resyncPresetToDevice();
    EXPECT_TRUE(manager->isPresetSyncInProgress());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !manager->isPresetSyncInProgress() && !syncer->ongoingActivePresetStateReq();
    }));
    ASSERT_FALSE(device.store().liveImage().isEmpty());
    ASSERT_EQ(syncer->baseIdx(), std::optional<Index>(baseSlot));

    int successes = 0;
    int failures = 0;
    manager->resyncPreset([&] { ++successes; }, [&] { ++failures; }, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes + failures > 0; }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    ASSERT_NE(manager->userPresetContext()->basePreset(), nullptr);
    EXPECT_EQ(manager->userPresetContext()->basePreset()->readValue(Lzk::TIAddr{"device", "name"}),
              QStringLiteral("Base"));
    EXPECT_EQ(working->readValue(Lzk::TIAddr{"device", "base", "name"}), QStringLiteral("Base"));
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PresetLink), LinkState::InSync);
    EXPECT_EQ(manager->presetNamingSuggestion(), QStringLiteral("My Base"));
}

TEST_F(SyncManagerAmpPresetTest, savingAsNewPresetRecallsTheWrittenSlotSilently)
{
    device.store().setActive(baseSlot, baseSlot, false);
    QSignalSpy announced(syncer, &Lzk::PresetListSyncer::activePresetChanged);
    auto *upload = qobject_cast<Lzk::SubmitPresetRequest *>(
        manager->submitCurrentAsNewPreset(QStringLiteral("Mine")));
    ASSERT_NE(upload, nullptr);
    const Index written = upload->index();
    EXPECT_TRUE(written.up);
    EXPECT_EQ(working->readValue(Lzk::TIAddr{"device", "name"}), QStringLiteral("Mine"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !manager->isPresetSyncInProgress() && !syncer->ongoingActivePresetStateReq();
    }));
    EXPECT_EQ(device.store().activeIdx(), written);
    EXPECT_EQ(announced.size(), 0);
    EXPECT_EQ(manager->currentLinkStateForCategory(Cat::PresetLink), LinkState::InSync);
}

} // namespace SyncManagerAmpPresetTests
