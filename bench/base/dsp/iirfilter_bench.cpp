#include <base/dsp/filters/iirfilter.h>

#include <benchmark/benchmark.h>

namespace {

// A Butterworth high pass of order 40 is a cascade of 20 biquad sections; its complex
// response on a 4,096-point grid is what the simulation asks of every crossover.
void BM_IirFilter_getVector(benchmark::State &state)
{
    constexpr std::uint64_t points = 4096;
    const Lzk::SamplingMetaData grid(48000.0, points);
    const Lzk::IirFilter cascade(
        800.0, Lzk::Filtertype::HighPass, Lzk::Characteristic::Butterworth, 40, grid);
    for (auto _ : state) {
        std::vector<std::complex<float>> response = cascade.getVector();
        benchmark::DoNotOptimize(response.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(points)
                            * std::int64_t(cascade.sections().size()));
}
BENCHMARK(BM_IirFilter_getVector);

} // namespace
