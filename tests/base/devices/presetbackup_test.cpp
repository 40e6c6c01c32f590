#include "jxpresetrepo.h"
#include "presetstore.h"
#include "requestwatch.h"
#include "testdevices.h"

#include <base/binary/binaryconverter.h>
#include <base/devices/presetbackup.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/commands/commandflags.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <memory>

namespace PresetBackupTests {

using namespace Lzk;
using ZkTest::JxPresetRepo;
using ZkTest::runToEnd;
using Index = PresetInfoList::Index;

constexpr int presetMsg = int(V2MsgType::Preset);
constexpr int eraseFlashMsg = int(V2MsgType::EraseFlash);

QString nameOf(const DPreset &preset)
{
    return preset.deviceItem()->childData(u"name", 0).toString();
}

// A device holding the live preset "Live" and the stored presets A, B and C at slots 0 to 2,
// with a syncer that has read its list.
class PresetBackupTest : public ::testing::Test
{
protected:
    PresetBackupTest()
    {
        device.setAnswerDelay(1);
        device.setPresetListSyncer(syncer);
        device.store().setNamer([this](const QByteArray &image) {
            return nameOf(*device.binaryConverter()->buildPresetFromBinary(image));
        });
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 0; i < names.size(); ++i) {
            device.store().seed({quint8(i), false, 0},
                                names.at(i),
                                imageOf(*repo.makePreset(names.at(i), {i + 1})));
        }
        live = repo.makePreset(QStringLiteral("Live"), {4});
    }

    void SetUp() override
    {
        ASSERT_TRUE(runToEnd(syncer->submitActivePreset(*live, false, true)).finished);
        ASSERT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
    }

    void TearDown() override
    {
        // The list readings that follow the writes are still on their way.
        device.setOnline(true);
        QTest::qWait(200);
        ZkTest::settle();
    }

    QByteArray imageOf(const DPreset &preset) const
    {
        return device.binaryConverter()->convertPresetToBinary(preset);
    }

    QStringList storedNames() const
    {
        QStringList names;
        for (const auto &slot : device.store().entries())
            names << slot.name;
        return names;
    }

    void download()
    {
        QSignalSpy finished(&backup, &PresetBackup::downloadFinished);
        backup.downloadPresetsFrom(syncer, PresetBackup::allComponents);
        ASSERT_TRUE(finished.wait(5000));
    }

    // Waits until the restore ended and a few more passes went by, so a second ending shows.
    void waitForRestoreEnd(QSignalSpy &finished, QSignalSpy &failed)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 30000));
        QTest::qWait(50);
        ZkTest::settle();
    }

    JxPresetRepo repo;
    ZkTest::PresetStoreMockDevice device{&repo, JxPresetRepo::deviceData(1, 1)};
    PresetListSyncerUserBase *syncer = new PresetListSyncerUserBase(&device);
    std::unique_ptr<DPreset> live;
    PresetBackup backup;
};

TEST_F(PresetBackupTest, downloadsActiveThenEachPositionAndHoldsThem)
{
    EXPECT_TRUE(backup.isEmpty());
    const int readsBefore = device.store().count(presetMsg);

    download();
    EXPECT_EQ(backup.total(), 4);
    EXPECT_EQ(backup.remaining(), 0);
    EXPECT_FALSE(backup.isEmpty());
    EXPECT_EQ(device.store().count(presetMsg) - readsBefore, 4);
    ASSERT_TRUE(backup.activePreset());
    EXPECT_EQ(nameOf(*backup.activePreset()), "Live");
    ASSERT_EQ(backup.presets().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(backup.presets().at(i)->parent(), &backup);
        EXPECT_EQ(imageOf(*backup.presets().at(i)), device.store().entries().at(i).image);
    }

    QStringList visited;
    backup.processAllPresets(
        [&](DPreset *preset) { visited << (preset ? nameOf(*preset) : QStringLiteral("-")); });
    EXPECT_EQ(visited, (QStringList{"Live", "A", "B", "C"}));

    backup.clear();
    EXPECT_TRUE(backup.isEmpty());
    EXPECT_TRUE(backup.presets().isEmpty());
    EXPECT_EQ(backup.total(), 0);
}

TEST_F(PresetBackupTest, restoreGoesByPositionWhereTheDeviceStillListsOneAndAsNewBeyond)
{
    download();
    // The device loses C and the others change.
    const auto other = repo.makePreset(QStringLiteral("Other"), {2});
    ASSERT_TRUE(runToEnd(syncer->erasePresetByIdx({2, false, 0}, true, 255)).finished);
    ASSERT_TRUE(runToEnd(syncer->submitPresetByPos(0, *other)).finished);
    ASSERT_TRUE(runToEnd(syncer->submitActivePreset(*other, false, true)).finished);
    ASSERT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
    ASSERT_EQ(syncer->presetInfoList().sizeOnComponent(0), 2);

    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);
    backup.restore(syncer);
    waitForRestoreEnd(finished, failed);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(failed.size(), 0);
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(device.store().entries().at(2).idx, (Index{2, false, 0})); // the first free slot
    EXPECT_EQ(device.store().liveImage(), imageOf(*live));
    // A restore keeps the presets; it can run again.
    EXPECT_EQ(backup.presets().size(), 3);
    EXPECT_EQ(backup.remaining(), 0);
}

TEST_F(PresetBackupTest, resetAndRestoreErasesFirstThenWritesEveryPresetAsNew)
{
    download();
    device.store().seed({7, false, 0},
                        QStringLiteral("Extra"),
                        imageOf(*repo.makePreset(QStringLiteral("Extra"), {1})));
    ASSERT_TRUE(runToEnd(syncer->resyncPresetList()).finished);

    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);
    backup.resetAndRestore(syncer);
    waitForRestoreEnd(finished, failed);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(failed.size(), 0);
    EXPECT_EQ(device.store().count(eraseFlashMsg), 1);
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(device.store().liveImage(), imageOf(*live));
}

TEST_F(PresetBackupTest, deviceGoneDuringDownloadKeepsWhatArrived)
{
    QSignalSpy failed(&backup, &PresetBackup::downloadFailed);
    QSignalSpy finished(&backup, &PresetBackup::downloadFinished);
    // The device goes when the first stored preset has arrived.
    ZkTest::ChildWatch watch([&] {
        if (backup.children().size() == 2)
            device.setOnline(false);
    });
    backup.installEventFilter(&watch);
    backup.downloadPresetsFrom(syncer, 0);
    ASSERT_TRUE(failed.wait(5000));
    ZkTest::settle();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(backup.activePreset());
    ASSERT_EQ(backup.presets().size(), 1);
    EXPECT_EQ(imageOf(*backup.presets().at(0)), device.store().entries().at(0).image);
    EXPECT_GT(backup.remaining(), 0);
    EXPECT_FALSE(backup.isEmpty());
}

TEST_F(PresetBackupTest, deviceGoneDuringRestoreFailsOnceAndKeepsTheBackup)
{
    download();
    device.setOnline(false);
    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);
    backup.restore(syncer);
    waitForRestoreEnd(finished, failed);
    // Every submission times out; the first failure ends the restore, the rest only log.
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(backup.remaining(), -1);
    EXPECT_FALSE(backup.isEmpty());
    EXPECT_EQ(backup.presets().size(), 3);

    // Back online, the same backup restores.
    device.setOnline(true);
    finished.clear();
    failed.clear();
    backup.restore(syncer);
    waitForRestoreEnd(finished, failed);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(failed.size(), 0);
}

TEST_F(PresetBackupTest, downloadOfAComponentTheListLacksIsRefusedBeforeAnyRequest)
{
    struct Case
    {
        const char *name;
        bool withList;
        quint8 component;
    };
    const Case cases[] = {
        {"list without components", false, PresetBackup::allComponents},
        {"component beyond the list", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::PresetStoreMockDevice fresh{&repo, JxPresetRepo::deviceData(1, 1)};
        auto *freshSyncer = new PresetListSyncerUserBase(&fresh);
        fresh.setPresetListSyncer(freshSyncer);
        fresh.store().seed({0, false, 0}, QStringLiteral("A"));
        if (c.withList) {
            ASSERT_TRUE(runToEnd(freshSyncer->resyncPresetList()).finished);
        }
        PresetBackup refused;
        QSignalSpy failed(&refused, &PresetBackup::downloadFailed);
        QSignalSpy finished(&refused, &PresetBackup::downloadFinished);
        refused.downloadPresetsFrom(freshSyncer, c.component);
        ASSERT_TRUE(failed.wait(2000));
        ZkTest::settle();
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(finished.size(), 0);
        EXPECT_EQ(fresh.store().count(presetMsg), 0);
    }
}

TEST_F(PresetBackupTest, restoreOfAnEmptyBackupFailsWithoutTouchingTheDevice)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset and restore" : "restore");
        PresetBackup empty;
        // Writes and erasures only: a list reading left over from setting up may still arrive.
        const int writesBefore = device.store().count(presetMsg);
        const int erasesBefore = device.store().count(eraseFlashMsg);
        QSignalSpy failed(&empty, &PresetBackup::restoreFailed);
        QSignalSpy finished(&empty, &PresetBackup::restoreFinished);
        if (reset)
            empty.resetAndRestore(syncer);
        else
            empty.restore(syncer);
        ASSERT_TRUE(failed.wait(2000));
        ZkTest::settle();
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(finished.size(), 0);
        EXPECT_EQ(device.store().count(presetMsg), writesBefore);
        EXPECT_EQ(device.store().count(eraseFlashMsg), erasesBefore);
        EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C"}));
        EXPECT_FALSE(empty.isEmpty());
    }
}

TEST_F(PresetBackupTest, noFreeSlotForANewPresetAbortsWhatTheRestoreStarted)
{
    download();
    ASSERT_TRUE(runToEnd(syncer->erasePresetByIdx({2, false, 0}, true, 255)).finished);
    ASSERT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
    // Every other slot is reserved by uploads still on their way.
    QList<std::shared_ptr<ZkTest::RequestOutcome>> uploads;
    for (int i = 0; i < 253; ++i)
        uploads << ZkTest::watch(syncer->submitNewRawPreset({QByteArray("x")}, false));

    QSignalSpy finished(&backup, &PresetBackup::restoreFinished);
    QSignalSpy failed(&backup, &PresetBackup::restoreFailed);
    const int writesBefore = device.store().count(presetMsg);
    backup.restore(syncer);
    waitForRestoreEnd(finished, failed);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(backup.remaining(), -1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(
                uploads.cbegin(), uploads.cend(), [](const auto &o) { return o->endings > 0; });
        },
        30000));
    // Queued behind every list reading that the uploads started.
    EXPECT_TRUE(runToEnd(syncer->resyncPresetList(), 30000).finished);
    ZkTest::settle();
    EXPECT_EQ(failed.size(), 1);
    // The live preset and the two by position were aborted before they reached the device.
    EXPECT_EQ(device.store().count(presetMsg) - writesBefore, 253);
}

// Over the wire the block transfers report progress: with k of the four operations done, the
// running one adds its share on top of k quarters.
TEST(PresetBackupOverTheWire, progressCountsQuartersForThreePresets)
{
    constexpr quint32 uid = 0xB4C;
    ZkTest::MemoryWireLink link(uid);
    ZkTest::PresetStoreResponder responder(1);
    link.engine().setResponder(&responder);
    JxPresetRepo repo;
    ZkTest::WireDevice device(link.communicator(), link.peer(), uid, 1);
    device.setDeviceData(JxPresetRepo::deviceData(1));
    BinaryConverter converter(&repo);
    device.setBinaryConverter(&converter);
    device.setPresetPreprocessor(repo.presetPreprocessor(device.typeId()));
    auto *syncer = new PresetListSyncerUserBase(&device);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        responder.store().seed({quint8(i), false, 0},
                               name,
                               converter.convertPresetToBinary(*repo.makePreset(name, {i + 1})));
    }
    ASSERT_TRUE(
        runToEnd(syncer->submitActivePreset(*repo.makePreset("Live", {2}), false, true)).finished);
    ASSERT_TRUE(runToEnd(syncer->resyncPresetList()).finished);
    link.drain();

    PresetBackup backup;
    QList<std::pair<double, int>> progress;
    QObject::connect(&backup, &PresetBackup::operationProgressed, &backup, [&](double p) {
        progress.append({p, int(backup.presets().size()) + (backup.activePreset() ? 1 : 0)});
    });
    QSignalSpy finished(&backup, &PresetBackup::downloadFinished);
    backup.downloadPresetsFrom(syncer, PresetBackup::allComponents);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(backup.total(), 4);
    EXPECT_EQ(backup.presets().size(), 3);

    ASSERT_FALSE(progress.isEmpty());
    for (const auto &[p, done] : progress) {
        EXPECT_GE(p, done * 0.25) << done;
        EXPECT_LE(p, (done + 1) * 0.25) << done;
    }
    EXPECT_TRUE(std::any_of(
        progress.cbegin(), progress.cend(), [](const auto &e) { return e.second == 1; }));
    link.drain();
}

} // namespace PresetBackupTests
