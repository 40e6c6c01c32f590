#include <base/config/modelconfigrepo.h>
#include <base/presettree/tiaddr.h>

#include <benchmark/benchmark.h>

#include <random>

using namespace Lzk;

namespace {

// Every clean write of a preset asks for limits; most addresses match no pattern, so the
// whole list of the vendor is tried.
void BM_ModelConfigRepo_limits(benchmark::State &state)
{
    ModelConfigRepo repo;
    repo.addModelInfoFromFile(QStringLiteral(":/zkx/model_config.json"));
    const DeviceSpecMini spec(VendorId{39}, DeviceTypeId{273}, {1, 1, 1});
    static const char *const leaves[] = {"gain", "quality", "frequency", "eqtype"};
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> index(0, 15);
    std::uniform_int_distribution<int> leaf(0, 3);
    QList<TIAddr> addresses;
    for (int i = 0; i < 1024; ++i) {
        addresses.append(TIAddr::fromString(QStringLiteral("/device/output[%1]/eq[%2]/%3")
                                                .arg(index(rng))
                                                .arg(index(rng))
                                                .arg(QLatin1String(leaves[leaf(rng)]))));
    }
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(repo.limits(PresetTypeId{2100}, spec, addresses.at(i)));
        i = (i + 1) % addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelConfigRepo_limits);

} // namespace
