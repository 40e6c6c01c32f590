#include <domain/config/dcruniversal.h>

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFileInfo>

namespace {

// Start-up of the program: the model configuration and all eleven definition files.
void BM_DCRUniversal_startUp(benchmark::State &state)
{
    const QDir folder(Lzl::DCRUniversal::shippedFolder());
    const Lzl::DCRUniversal::ZkxFnams fnams = Lzl::DCRUniversal::shippedFnams();
    qint64 bytes = 0;
    for (QDirIterator it(folder.path(), QDir::Files); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    for (auto _ : state) {
        const Lzl::DCRUniversal repo(folder, fnams);
        benchmark::DoNotOptimize(repo.configByPresetTypeId(Lzk::PresetTypeId{6500}));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_DCRUniversal_startUp)->Unit(benchmark::kMillisecond);
