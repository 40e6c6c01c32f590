#include <base/dsp/beam/beamrater.h>
#include <base/dsp/beam/beamsteeringmultibeamfilter.h>

#include <armadillo>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int frequencyCount = 44; // optimisation frequencies, sixth octaves from 50 Hz
constexpr arma::uword soundPoints = 400;
constexpr arma::uword quietPoints = 150;

// One candidate beam rated at every optimisation frequency, as the multi-frequency rater
// does for each candidate the optimiser tries.
void BM_BeamRater_rateBeam(benchmark::State &state)
{
    arma::arma_rng::set_seed(7);
    std::vector<arma::vec> loud;
    std::vector<arma::vec> quiet;
    for (int i = 0; i < frequencyCount; ++i) {
        loud.push_back(arma::exp(arma::randn<arma::vec>(soundPoints)));
        quiet.push_back(0.01 * arma::exp(arma::randn<arma::vec>(quietPoints)));
    }
    Lzk::BeamRater rater;
    rater.weightLoud = 1.0;
    rater.weightFlat = 0.1;
    rater.weightQuiet = 1.0;
    rater.loudRef = 3.0;
    rater.quietRef = -20.0;
    rater.targetShape.zeros(soundPoints);
    rater.quietWeights.ones(quietPoints);

    for (auto _ : state) {
        double cost = 0.0;
        for (int i = 0; i < frequencyCount; ++i)
            cost += rater.rateBeam(loud[std::size_t(i)], quiet[std::size_t(i)]).total;
        benchmark::DoNotOptimize(cost);
    }
    state.SetItemsProcessed(state.iterations() * frequencyCount);
}
BENCHMARK(BM_BeamRater_rateBeam);

// The response of one channel on the 8193-point grid, filled at 44 frequencies; the argument
// is the interpolation rule.
void BM_BeamsteeringMultiBeamFilter_getVector(benchmark::State &state)
{
    const auto rule = static_cast<Lzk::Interpolation>(state.range(0));
    Lzk::BeamsteeringMultiBeamFilter filter(rule, 1, Lzk::SamplingMetaData::standard(48000.0));
    filter.setTightenUlf(true);
    for (int i = 0; i < frequencyCount; ++i) {
        const double frequencyHz = 50.0 * std::pow(2.0, i / 6.0);
        filter.beams[0]->addGainDelayPhaseForFreq(
            frequencyHz, 1.0 + 0.3 * std::sin(i), 0.001 * (i % 5), 0.1 * i);
    }
    for (auto _ : state) {
        std::vector<std::complex<float>> response = filter.getVector();
        benchmark::DoNotOptimize(response.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(filter.samplingMetaData().n));
}
BENCHMARK(BM_BeamsteeringMultiBeamFilter_getVector)
    ->Arg(int(Lzk::Interpolation::MonotoneCubic))
    ->Arg(int(Lzk::Interpolation::BarycentricRational))
    ->Arg(int(Lzk::Interpolation::Linear));

} // namespace
