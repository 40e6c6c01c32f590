#include <base/binary/binaryconverter.h>
#include <base/device/devicedataextension.h>
#include <base/devices/presetbackup.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/deviceerror.h>
#include <domain/sync/syncmanageramp2.h>
#include <domain/sync/syncmanagerspeaker.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tests/base/devices/jxpresetrepo.h>
#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/base/devices/testdevices.h>
#include <tests/base/transport/udprig.h>
#include <tests/domain/config/shippedrepotest.h>
#include <unistd.h>

namespace SyncOverUdpTests {

using Lzl::AbstractSyncManager;
using LinkState = AbstractSyncManager::LinkState;
using ErrCode = Lzk::DeviceError::ErrCode;
using Index = Lzk::PresetInfoList::Index;

constexpr int presetMsg = int(Lzk::V2MsgType::Preset);
const QByteArray emptyInfoList = QByteArray::fromHex("00000000");

// Loopback addresses of this process's own, a new pair per rig.
QByteArray ownAddress(int host)
{
    const int pid = int(::getpid());
    return QByteArray("127.35.") + QByteArray::number(pid % 250) + '.' + QByteArray::number(host);
}

// The preset store's answers, except that preset reads can be refused with a device error.
class RefusingPresetResponder final : public Lzk::FakeDevice::AbstractResponder
{
public:
    explicit RefusingPresetResponder(int nComponents)
        : m_presets(nComponents)
    {}

    Lzk::FakeDevice::Reply reply(const Lzk::FakeDevice::ReceivedCommand &command) override
    {
        if (refuseReads && command.msgType == presetMsg && command.isRequest) {
            Lzk::FakeDevice::Reply refused;
            refused.error = Lzk::DeviceError(*refuseReads);
            return refused;
        }
        return m_presets.reply(command);
    }

    ZkTest::PresetStore &store() { return m_presets.store(); }

    std::optional<ErrCode> refuseReads;

private:
    ZkTest::PresetStoreResponder m_presets;
};

// A device object talking UDP on loopback to the fake device, which keeps its presets in a
// preset store. The device can fall silent, as one that was switched off or unplugged.
class UdpPresetDevice
{
public:
    UdpPresetDevice(const Lzk::DeviceConfigRepo *repo, const Lzk::DeviceData &data)
        : m_program(ownAddress(1 + 2 * (s_rigs % 100)))
        , m_device(ownAddress(2 + 2 * (s_rigs % 100)))
        , rig(m_program.constData(), m_device.constData())
        , responder(1)
        , converter(repo)
    {
        ++s_rigs;
        rig.engine = std::make_unique<Lzk::FakeDevice::DeviceEngine>(ZkTest::UdpRig::deviceId);
        rig.engine->setResponder(&responder);
        // No discovery ping after the first: the device sees only what the test sends.
        Lzk::IpDataExchanger::Intervals intervals;
        intervals.pollMs = 3600 * 1000;
        started = rig.bindDevice() && rig.start(intervals);
        device = std::make_unique<ZkTest::WireDevice>(
            rig.exchanger.get(), rig.device, ZkTest::UdpRig::deviceId);
        device->setDeviceData(data);
        device->setBinaryConverter(&converter);
        device->setPresetPreprocessor(repo->presetPreprocessor(data.typeId()));
    }

    ~UdpPresetDevice()
    {
        // Requests still queued end before the device and its transport go.
        device.reset();
        ZkTest::settle();
    }

    // Every datagram from now on is ignored; a running transfer is left hanging.
    void fallSilent()
    {
        Lzk::FakeDevice::DeviceFaults silent;
        silent.dropFirstCopies = std::numeric_limits<int>::max();
        rig.engine->setFaults(silent, 1);
    }
    void wakeUp() { rig.engine->setFaults({}, 1); }

    ZkTest::PresetStore &store() { return responder.store(); }
    int presetCommands() { return store().count(presetMsg); }

private:
    static inline int s_rigs = 0;
    QByteArray m_program;
    QByteArray m_device;

public:
    ZkTest::UdpRig rig;
    RefusingPresetResponder responder;
    Lzk::BinaryConverter converter;
    std::unique_ptr<ZkTest::WireDevice> device;
    bool started = false;
};

Lzk::DeviceData amp2DeviceData()
{
    Lzk::tDeviceData record = ZkTest::makeRecord(QStringLiteral("Amp2"), 176);
    record.nComponentsClaimed = 1;
    return Lzk::DeviceData(record);
}

// Each callback records its tag, so the order of the answers shows.
struct Answers
{
    QList<QString> calls;

    AbstractSyncManager::Callback tag(const QString &text)
    {
        return [this, text] { calls.append(text); };
    }
    bool waitFor(int n) const
    {
        return QTest::qWaitFor([this, n] { return calls.size() >= n; }, 15000);
    }
};

enum class Kind { Speaker, Amp2 };

void PrintTo(Kind kind, std::ostream *os)
{
    *os << (kind == Kind::Speaker ? "speaker" : "amp2");
}

// A loudspeaker or an Amp2 amplifier over UDP, its preset list syncer, and its sync manager
// on a working preset of the device's own type. The device runs the preset "Live".
class SyncManagerOverUdp : public ShippedRepoTest, public ::testing::WithParamInterface<Kind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Kind::Speaker) {
            wire = std::make_unique<UdpPresetDevice>(&jx, ZkTest::JxPresetRepo::deviceData(1, 1));
            ASSERT_TRUE(wire->started);
            syncer = new Lzk::PresetListSyncerUserBase(wire->device.get());
            working = jx.makePreset(QStringLiteral("Working"), {3});
            live = jx.makePreset(QStringLiteral("Live"), {3});
        } else {
            wire = std::make_unique<UdpPresetDevice>(s_repo, amp2DeviceData());
            ASSERT_TRUE(wire->started);
            wire->store().setXoverListReply(emptyInfoList);
            wire->store().setPowerAmpListReply(emptyInfoList);
            syncer = new Lzk::PresetListSyncerAmp2(wire->device.get(), false);
            working = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
            live = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
            live->writeValue(nameAddr(), QStringLiteral("Live"), false);
            working->writeValue(nameAddr(), QStringLiteral("Working"), false);
        }
        wire->device->setPresetListSyncer(syncer);
        ASSERT_TRUE(
            ZkTest::runToEnd(syncer->submitActivePreset(*live, false, true), 10000).finished);
        ZkTest::settle();
        if (GetParam() == Kind::Speaker)
            manager = std::make_unique<Lzl::SyncManagerSpeaker>(working.get(), wire->device.get());
        else
            manager = std::make_unique<Lzl::SyncManagerAmp2>(
                working.get(), wire->device.get(), s_repo->modelConfigRepo());
    }

    void TearDown() override
    {
        wire->wakeUp();
        QTest::qWait(100);
        ZkTest::settle();
        manager.reset();
        wire.reset();
    }

    static const Lzk::TIAddr &nameAddr()
    {
        static const Lzk::TIAddr addr{"device", "name"};
        return addr;
    }

    LinkState presetState() const
    {
        return manager->currentLinkStateForCategory(AbstractSyncManager::PresetLink);
    }
    QString workingName() const { return working->readValue(nameAddr()).toString(); }

    ZkTest::JxPresetRepo jx;
    std::unique_ptr<UdpPresetDevice> wire;
    Lzk::PresetListSyncer *syncer = nullptr;
    std::unique_ptr<Lzk::DPreset> working;
    std::unique_ptr<Lzk::DPreset> live;
    std::unique_ptr<AbstractSyncManager> manager;
};

TEST_P(SyncManagerOverUdp, failedReadIsUnreadableOnlyForAMissingResource)
{
    struct Case
    {
        const char *name;
        std::optional<ErrCode> refusal; // none: the device falls silent and the read times out
        LinkState expected;
    };
    const Case cases[] = {
        {"device error 2", ErrCode::UNKNOWN_RESOURCE, AbstractSyncManager::Unreadable},
        {"another device error", ErrCode::BAD_REQUEST, AbstractSyncManager::OutOfSync},
        {"device gone", std::nullopt, AbstractSyncManager::OutOfSync},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wire->responder.refuseReads = c.refusal;
        if (!c.refusal)
            wire->fallSilent();
        const QString nameBefore = workingName();
        Answers answers;
        manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
        EXPECT_EQ(presetState(), AbstractSyncManager::Syncing);
        ASSERT_TRUE(answers.waitFor(1));
        ZkTest::settle();
        EXPECT_EQ(answers.calls, QList<QString>{"fail"});
        EXPECT_EQ(presetState(), c.expected);
        // Nothing of a failed read reaches the working preset.
        EXPECT_EQ(workingName(), nameBefore);

        // The device answers again: the next read brings the preset in.
        wire->responder.refuseReads.reset();
        wire->wakeUp();
        Answers again;
        manager->resyncPreset(again.tag("ok"), again.tag("fail"), false);
        ASSERT_TRUE(again.waitFor(1));
        ZkTest::settle();
        EXPECT_EQ(again.calls, QList<QString>{"ok"});
        EXPECT_EQ(presetState(), AbstractSyncManager::InSync);
        EXPECT_EQ(workingName(), "Live");
    }
}

TEST_P(SyncManagerOverUdp, slowReadAnswersEveryQueuedCallerOnce)
{
    // Every answer of the device leaves 0.12 s late; a read takes many of them.
    Lzk::FakeDevice::DeviceFaults slow;
    slow.delayMs = 120;
    wire->rig.engine->setFaults(slow, 1);
    const int readsBefore = wire->presetCommands();

    Answers answers;
    manager->resyncPreset(answers.tag("ok 1"), answers.tag("fail 1"), false);
    manager->resyncPreset(answers.tag("ok 2"), answers.tag("fail 2"), false);
    manager->resyncPreset(answers.tag("ok 3"), answers.tag("fail 3"), false);
    QTest::qWait(100);
    EXPECT_TRUE(answers.calls.isEmpty());
    EXPECT_EQ(presetState(), AbstractSyncManager::Syncing);

    ASSERT_TRUE(answers.waitFor(3));
    ZkTest::settle();
    EXPECT_EQ(answers.calls, (QList<QString>{"ok 1", "ok 2", "ok 3"}));
    EXPECT_EQ(presetState(), AbstractSyncManager::InSync);
    EXPECT_EQ(workingName(), "Live");
    // One read on the wire for all three callers.
    EXPECT_EQ(wire->presetCommands() - readsBefore, 1);
}

TEST_P(SyncManagerOverUdp, uploadToADeviceThatIsGoneLeavesThePresetOutOfSync)
{
    wire->fallSilent();
    const QByteArray liveBefore = wire->store().liveImage();
    Lzk::AbstractRequest *upload = nullptr;
    if (GetParam() == Kind::Speaker)
        upload = static_cast<Lzl::SyncManagerSpeaker *>(manager.get())->syncPresetToDevice(true);
    else
        upload = static_cast<Lzl::SyncManagerAmp2 *>(manager.get())->syncPresetToDevice(false);
    EXPECT_EQ(presetState(), AbstractSyncManager::Syncing);
    const ZkTest::RequestOutcome outcome = ZkTest::runToEnd(upload, 15000);
    EXPECT_EQ(outcome.failure, Lzk::AbstractRequest::TimedOut);
    ZkTest::settle();
    EXPECT_EQ(presetState(), AbstractSyncManager::OutOfSync);
    EXPECT_EQ(wire->store().liveImage(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Managers,
                         SyncManagerOverUdp,
                         ::testing::Values(Kind::Speaker, Kind::Amp2),
                         [](const auto &info) {
                             return std::string(info.param == Kind::Speaker ? "speaker" : "amp2");
                         });

// A four-channel Amp2 model over UDP: the manager takes a read preset only with one output per
// channel.
class Amp2ChannelCheckOverUdp : public ShippedRepoTest
{
protected:
    void SetUp() override
    {
        Lzk::tDeviceData record = ZkTest::makeRecord(QStringLiteral("4A4C"), 177);
        record.vendorId = 1;
        record.nComponentsClaimed = 1;
        wire = std::make_unique<UdpPresetDevice>(s_repo, Lzk::DeviceData(record));
        ASSERT_TRUE(wire->started);
        // Model 1 of the platform in its model-information record.
        QByteArray modelInfo(50, '\0');
        modelInfo[0] = 4;
        modelInfo[1] = char(modelInfo.size());
        modelInfo[26] = 1;
        wire->device->setExtension(Lzk::DeviceDataExtension({modelInfo}));
        wire->store().setXoverListReply(emptyInfoList);
        wire->store().setPowerAmpListReply(emptyInfoList);
        syncer = new Lzk::PresetListSyncerAmp2(wire->device.get(), false);
        wire->device->setPresetListSyncer(syncer);
        working = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
        manager = std::make_unique<Lzl::SyncManagerAmp2>(
            working.get(), wire->device.get(), s_repo->modelConfigRepo());
    }

    void TearDown() override
    {
        ZkTest::settle();
        manager.reset();
        wire.reset();
    }

    std::unique_ptr<UdpPresetDevice> wire;
    Lzk::PresetListSyncerAmp2 *syncer = nullptr;
    std::unique_ptr<Lzk::DPreset> working;
    std::unique_ptr<Lzl::SyncManagerAmp2> manager;
};

TEST_F(Amp2ChannelCheckOverUdp, readPresetNeedsOneOutputPerChannel)
{
    ASSERT_EQ(manager->nChannelsMax(), 4);
    struct Case
    {
        int nOutputs;
        LinkState expected;
    };
    const Case cases[] = {
        {3, AbstractSyncManager::Unreadable},
        {4, AbstractSyncManager::InSync},
        {5, AbstractSyncManager::Unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nOutputs);
        const auto live = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
        live->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), c.nOutputs);
        ASSERT_TRUE(
            ZkTest::runToEnd(syncer->submitActivePreset(*live, true, true), 10000).finished);
        ZkTest::settle();

        Answers answers;
        manager->resyncPreset(answers.tag("ok"), answers.tag("fail"), false);
        ASSERT_TRUE(answers.waitFor(1));
        ZkTest::settle();
        const bool inSync = c.expected == AbstractSyncManager::InSync;
        EXPECT_EQ(answers.calls, QList<QString>{inSync ? "ok" : "fail"});
        EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::PresetLink),
                  c.expected);
        EXPECT_EQ(manager->liveSyncer()->state(),
                  inSync ? Lzl::LiveSyncer::Idle : Lzl::LiveSyncer::Inactive);
        // Either way the working preset holds what was read.
        EXPECT_EQ(working->deviceItem()->childCountByXmlTag(u"output"), c.nOutputs);
    }
}

// An Amp2 amplifier over UDP running "Live" and holding the user presets A, B and C.
class PresetBackupOverUdp : public ShippedRepoTest
{
protected:
    void SetUp() override
    {
        wire = std::make_unique<UdpPresetDevice>(s_repo, amp2DeviceData());
        ASSERT_TRUE(wire->started);
        wire->store().setXoverListReply(emptyInfoList);
        wire->store().setPowerAmpListReply(emptyInfoList);
        syncer = new Lzk::PresetListSyncerAmp2(wire->device.get(), false);
        wire->device->setPresetListSyncer(syncer);
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 0; i < names.size(); ++i)
            wire->store().seed({quint8(i), true, 0}, names.at(i), imageOf(*named(names.at(i))));
        ASSERT_TRUE(ZkTest::runToEnd(syncer->submitActivePreset(*named("Live"), false, true), 10000)
                        .finished);
        ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncPresetList(), 10000).finished);
        ZkTest::settle();
    }

    void TearDown() override
    {
        wire->wakeUp();
        QTest::qWait(100);
        ZkTest::settle();
        backup.reset();
        wire.reset();
    }

    std::unique_ptr<Lzk::DPreset> named(const QString &name) const
    {
        auto preset = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001});
        preset->writeValue(Lzk::TIAddr{"device", "name"}, name, false);
        return preset;
    }
    QByteArray imageOf(const Lzk::DPreset &preset) const
    {
        return wire->converter.convertPresetToBinary(preset);
    }

    std::unique_ptr<UdpPresetDevice> wire;
    Lzk::PresetListSyncerAmp2 *syncer = nullptr;
    std::unique_ptr<Lzk::PresetBackup> backup = std::make_unique<Lzk::PresetBackup>();
};

TEST_F(PresetBackupOverUdp, deviceGoneDuringDownloadKeepsEveryPresetThatArrived)
{
    QSignalSpy failed(backup.get(), &Lzk::PresetBackup::downloadFailed);
    QSignalSpy finished(backup.get(), &Lzk::PresetBackup::downloadFinished);
    // The device goes when the live preset and the first stored one have arrived.
    ZkTest::ChildWatch watch([&] {
        if (backup->children().size() == 2)
            wire->fallSilent();
    });
    backup->installEventFilter(&watch);
    backup->downloadPresetsFrom(syncer, Lzk::PresetBackup::allComponents);
    ASSERT_TRUE(failed.wait(15000));
    ZkTest::settle();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(backup->activePreset());
    EXPECT_EQ(imageOf(*backup->activePreset()), wire->store().liveImage());
    ASSERT_EQ(backup->presets().size(), 1);
    EXPECT_EQ(imageOf(*backup->presets().at(0)), wire->store().entries().at(0).image);
    EXPECT_GT(backup->remaining(), 0);
    EXPECT_FALSE(backup->isEmpty());
}

TEST_F(PresetBackupOverUdp, deviceGoneDuringRestoreFailsOnceThenTheSameBackupRestores)
{
    QSignalSpy downloaded(backup.get(), &Lzk::PresetBackup::downloadFinished);
    backup->downloadPresetsFrom(syncer, Lzk::PresetBackup::allComponents);
    ASSERT_TRUE(downloaded.wait(15000));
    ASSERT_EQ(backup->presets().size(), 3);
    QList<QByteArray> images;
    for (const Lzk::DPreset *preset : backup->presets())
        images << imageOf(*preset);
    const QByteArray liveImage = imageOf(*backup->activePreset());

    // The device changes its first slot and its live preset, then goes.
    ASSERT_TRUE(ZkTest::runToEnd(syncer->submitPresetByPos(0, *named("Other")), 10000).finished);
    ASSERT_TRUE(
        ZkTest::runToEnd(syncer->submitActivePreset(*named("Other"), false, true), 10000).finished);
    ZkTest::settle();
    wire->fallSilent();

    QSignalSpy finished(backup.get(), &Lzk::PresetBackup::restoreFinished);
    QSignalSpy failed(backup.get(), &Lzk::PresetBackup::restoreFailed);
    backup->restore(syncer);
    ASSERT_TRUE(failed.wait(15000));
    // What was still queued was aborted; nothing ends the restore a second time.
    QTest::qWait(1000);
    ZkTest::settle();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(backup->remaining(), -1);
    EXPECT_EQ(backup->presets().size(), 3);
    EXPECT_TRUE(backup->activePreset());

    wire->wakeUp();
    backup->restore(syncer);
    ASSERT_TRUE(finished.wait(15000));
    ZkTest::settle();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(wire->store().liveImage(), liveImage);
    ASSERT_EQ(wire->store().entries().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wire->store().entries().at(i).image, images.at(i)) << i;
}

} // namespace SyncOverUdpTests
