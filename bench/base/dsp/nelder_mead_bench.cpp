#include <base/dsp/crossover/mixedphaselccalculator.h>
#include <base/dsp/optim/neldermead.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

double rosenbrock(const arma::Col<double> &x)
{
    double sum = 0.0;
    for (arma::uword i = 0; i + 1 < x.n_elem; ++i) {
        const double a = x(i + 1) - x(i) * x(i);
        const double b = 1.0 - x(i);
        sum += 100.0 * a * a + b * b;
    }
    return sum;
}

// The settings of the auto-EQ refinement; the argument is the dimension (the auto-EQ refines
// three parameters per biquad).
void BM_NelderMead_minimize(benchmark::State &state)
{
    const auto n = arma::uword(state.range(0));
    const Lzk::NelderMeadParams params{1e-4, 1e-4, 200, 200, true, 0.00025, 0.05};
    arma::Col<double> start(n);
    for (arma::uword i = 0; i < n; ++i)
        start(i) = i % 2 == 0 ? -1.2 : 1.0;

    std::int64_t evaluations = 0;
    for (auto _ : state) {
        const Lzk::NelderMeadResult result
            = nelderMeadMinimize(rosenbrock, start, params, [](int, double, double) {});
        benchmark::DoNotOptimize(result.fMin);
        evaluations += result.evaluations;
    }
    state.SetItemsProcessed(evaluations);
}
BENCHMARK(BM_NelderMead_minimize)->Arg(2)->Arg(12)->Arg(30);

// One candidate response of the phase-matched FIR optimiser on the standard grid.
void BM_MixedPhaseLCCalculator_lcpmFilterForParams(benchmark::State &state)
{
    const auto bins = arma::uword(state.range(0));
    arma::arma_rng::set_seed(7);
    const arma::cx_vec response = arma::randn<arma::cx_vec>(bins);
    const Lzk::MixedPhaseLCCalculator calculator(response, Lzk::SamplingMetaData(48000.0, bins));
    const Lzk::LcpmParams params{
        2.0 * std::numbers::pi * 200.0, 2.0 * std::numbers::pi * 2000.0, 0.1, 0.002};
    const Lzk::LcpmWeights weights{0.0, 1.0};

    for (auto _ : state) {
        const arma::cx_vec result = calculator.lcpmFilterForParams(params, weights);
        benchmark::DoNotOptimize(result.memptr());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(bins));
}
BENCHMARK(BM_MixedPhaseLCCalculator_lcpmFilterForParams)->Arg(8193);

} // namespace
