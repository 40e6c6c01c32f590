#include <base/dsp/filters/spectrumutils.h>
#include <base/dsp/filters/windowfunctions.h>

#include <benchmark/benchmark.h>

namespace {

// Taper a 16,384-point magnitude curve and smooth it over a third of an octave, as the
// FIR design does with a measured response before it inverts it.
void BM_logSmooth_taperedCurve(benchmark::State &state)
{
    constexpr arma::uword points = 16384;
    arma::arma_rng::set_seed(42);
    const arma::vec curve = 1.0 + 0.1 * arma::randn<arma::vec>(points);
    const double binSpacingHz = 48000.0 / (2.0 * double(points - 1));
    for (auto _ : state) {
        const arma::fvec window = Lzk::taperedWindow(
            points, Lzk::WindowType::Tukey, 0.1f, Lzk::WindowType::Planck, 0.2f);
        const arma::vec tapered = curve % arma::conv_to<arma::vec>::from(window);
        arma::vec smoothed = Lzk::logSmooth(tapered, binSpacingHz, 3.0);
        benchmark::DoNotOptimize(smoothed.memptr());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(points));
}
BENCHMARK(BM_logSmooth_taperedCurve);

} // namespace
