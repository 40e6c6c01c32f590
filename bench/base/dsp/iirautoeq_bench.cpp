#include <base/dsp/autoeq/iirautoeq.h>

#include <benchmark/benchmark.h>

#include <QFuture>

#include <cmath>
#include <numbers>

namespace {

// One whole run on the standard 48 kHz grid: eight biquads of the scripted runs' type set
// fitted to a response of six known sections.
void BM_IirAutoEq_compute(benchmark::State &state)
{
    const auto numFilters = int(state.range(0));
    const Lzk::SamplingMetaData grid = Lzk::SamplingMetaData::standard(48000.0);
    const Lzk::BiquadParam sections[] = {
        {80.0, Lzk::Eqtype::Bell, 1.0, 5.0},
        {220.0, Lzk::Eqtype::Bell, 3.0, -4.0},
        {700.0, Lzk::Eqtype::Bell, 1.5, 3.0},
        {2500.0, Lzk::Eqtype::Bell, 2.0, -6.0},
        {5000.0, Lzk::Eqtype::Bell, 5.0, 4.0},
        {9000.0, Lzk::Eqtype::HighShelf12, 0.7, -3.0},
    };
    Lzk::IirAutoEqParams params;
    params.numFilters = numFilters;
    params.biquadTypes = int(Lzk::IirAutoEqTypes::BellAndHighShelf12);
    for (std::uint64_t i = 0; i < grid.n; ++i) {
        double magnitude = 1.0;
        for (const Lzk::BiquadParam &section : sections)
            magnitude *= std::abs(Lzk::BiquadFilter(section, grid, Lzk::BiquadFilter::DefaultCoeffs)
                                      .valueAt(double(i) * grid.omegaStep));
        params.wantedResponse.append(magnitude);
    }

    for (auto _ : state) {
        QFuture<Lzk::BiquadFilterList> future = Lzk::computeIirAutoEq(params);
        future.waitForFinished();
        benchmark::DoNotOptimize(future.result().data());
    }
    state.SetItemsProcessed(state.iterations() * numFilters);
}
// The run happens on a pool thread, so only wall time says how long it took.
BENCHMARK(BM_IirAutoEq_compute)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
