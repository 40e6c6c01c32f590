#include <base/binary/binaryconverter.h>
#include <base/devices/presetbackup.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/presettree/dpreset.h>
#include <domain/config/dcruniversal.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <tests/base/devices/presetstore.h>

namespace PresetBackupBench {

constexpr int nStoredPresets = 50;

// The layer's benchmark program has no application object; another benchmark may have made one.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        static QCoreApplication app(argc, argv);
    }
}

Lzk::DeviceData amp2Data()
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 176;
    record.nComponentsClaimed = 1;
    return Lzk::DeviceData(record);
}

// An Amp2 test device that answers at once, running a live preset and holding 50 user presets,
// with a syncer that has read its list.
struct BackupRig
{
    BackupRig()
        : repo(QDir(Lzl::DCRUniversal::shippedFolder()), Lzl::DCRUniversal::shippedFnams())
        , device(&repo, amp2Data())
        , syncer(new Lzk::PresetListSyncerAmp2(&device, false))
    {
        device.setAnswerDelay(0);
        device.setPresetListSyncer(syncer);
        device.store().setXoverListReply(QByteArray::fromHex("00000000"));
        device.store().setPowerAmpListReply(QByteArray::fromHex("00000000"));
        for (int i = 0; i < nStoredPresets; ++i) {
            const QString name = QStringLiteral("User %1").arg(i);
            device.store().seed({quint8(i), true, 0},
                                name,
                                device.binaryConverter()->convertPresetToBinary(*named(name)));
        }
        syncer->submitActivePreset(*named(QStringLiteral("Live")), false, true);
        syncer->resyncPresetList();
        drain();
    }

    std::unique_ptr<Lzk::DPreset> named(const QString &name) const
    {
        auto preset = repo.createEmptyPresetUP(Lzk::PresetTypeId{4001});
        preset->writeValue(Lzk::TIAddr{"device", "name"}, name, false);
        return preset;
    }

    // Until the device has seen no command for a while: follow-up reads of a write included.
    void drain()
    {
        int quietPasses = 0;
        int seen = device.store().nCommands();
        while (quietPasses < 20) {
            QCoreApplication::processEvents();
            const int now = device.store().nCommands();
            quietPasses = now == seen ? quietPasses + 1 : 0;
            seen = now;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs until the backup emits one of the two signals; true for the first.
    template <typename Signal>
    bool runUntil(Lzk::PresetBackup &backup, Signal success, Signal failure)
    {
        int outcome = 0;
        QObject context;
        QObject::connect(&backup, success, &context, [&outcome] { outcome = 1; });
        QObject::connect(&backup, failure, &context, [&outcome] { outcome = -1; });
        while (outcome == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        drain();
        return outcome > 0;
    }

    Lzl::DCRUniversal repo;
    ZkTest::PresetStoreMockDevice device;
    Lzk::PresetListSyncerAmp2 *syncer; // child of the device
};

// The live preset and 50 stored presets into memory, one read at a time.
void BM_PresetBackup_download50(benchmark::State &state)
{
    ensureApplication();
    BackupRig rig;
    const int commandsBefore = rig.device.store().nCommands();
    for (auto _ : state) {
        Lzk::PresetBackup backup;
        backup.downloadPresetsFrom(rig.syncer, Lzk::PresetBackup::allComponents);
        if (!rig.runUntil(
                backup, &Lzk::PresetBackup::downloadFinished, &Lzk::PresetBackup::downloadFailed)) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.counters["requests"]
        = benchmark::Counter(double(rig.device.store().nCommands() - commandsBefore),
                             benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresetBackup_download50)->Unit(benchmark::kMillisecond);

// The same 51 presets written back by position, with the list reads that follow the writes.
void BM_PresetBackup_restore50(benchmark::State &state)
{
    ensureApplication();
    BackupRig rig;
    Lzk::PresetBackup backup;
    backup.downloadPresetsFrom(rig.syncer, Lzk::PresetBackup::allComponents);
    if (!rig.runUntil(
            backup, &Lzk::PresetBackup::downloadFinished, &Lzk::PresetBackup::downloadFailed)) {
        state.SkipWithError("download failed");
        return;
    }
    const int commandsBefore = rig.device.store().nCommands();
    for (auto _ : state) {
        backup.restore(rig.syncer);
        if (!rig.runUntil(
                backup, &Lzk::PresetBackup::restoreFinished, &Lzk::PresetBackup::restoreFailed)) {
            state.SkipWithError("restore failed");
            break;
        }
    }
    state.counters["requests"]
        = benchmark::Counter(double(rig.device.store().nCommands() - commandsBefore),
                             benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresetBackup_restore50)->Unit(benchmark::kMillisecond);

} // namespace PresetBackupBench
