#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <domain/config/dcruniversal.h>
#include <domain/sync/syncmanageramp2.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <tests/base/devices/presetstore.h>

namespace {

using Lzl::AbstractSyncManager;

void amp2BenchApplication()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

Lzk::DeviceData amp2BenchData()
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 176;
    record.nComponentsClaimed = 1;
    return Lzk::DeviceData(record);
}

// Everything an Amp2 controller window asks for when it opens: the user preset list, the
// crossover list and the active preset, against a device that answers at once.
void BM_SyncManagerAmp2_fullResync(benchmark::State &state)
{
    amp2BenchApplication();
    const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                 Lzl::DCRUniversal::shippedFnams());
    ZkTest::PresetStoreMockDevice device(&repo, amp2BenchData());
    auto *syncer = new Lzk::PresetListSyncerAmp2(&device, false);
    device.setPresetListSyncer(syncer);
    for (int i = 0; i < 20; ++i)
        device.store().seed({quint8(i), true, 0}, QStringLiteral("User %1").arg(i));
    device.store().setXoverListReply(QByteArray::fromHex("00000000"));
    const auto preset = repo.createEmptyPresetUP(Lzk::PresetTypeId{4001});
    syncer->submitActivePreset(*preset, true, true);
    Lzl::SyncManagerAmp2 manager(preset.get(), &device, repo.modelConfigRepo());
    const auto inSync = [&manager] {
        for (const auto cat : {AbstractSyncManager::PresetListLink,
                               AbstractSyncManager::XoverPresetInfoLink,
                               AbstractSyncManager::PresetLink}) {
            if (manager.currentLinkStateForCategory(cat) != AbstractSyncManager::InSync)
                return false;
        }
        return true;
    };
    const int commandsBefore = device.store().nCommands();
    for (auto _ : state) {
        manager.resyncCategory(AbstractSyncManager::PresetListLink);
        manager.resyncCategory(AbstractSyncManager::XoverPresetInfoLink);
        manager.resyncCategory(AbstractSyncManager::PresetLink);
        while (!inSync())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["requests"] = benchmark::Counter(
        double(device.store().nCommands() - commandsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SyncManagerAmp2_fullResync)->Unit(benchmark::kMillisecond);

} // namespace
