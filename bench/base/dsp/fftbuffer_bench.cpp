#include <base/dsp/fir/fastfirfactory.h>
#include <base/dsp/fir/fftbuffer.h>
#include <base/dsp/fir/firfilter.h>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// 16,384-sample transforms: the 8193-bin grid of nearly every preset filter.
constexpr std::size_t Bins = 8193;
constexpr int Length = 16384;

using Clock = std::chrono::steady_clock;

// Seconds per transform of a bare FFTW plan of the same size and planner flags, executed
// on its own arrays: the floor the buffer is measured against. Best of several rounds.
double bareFftwSeconds(bool forward)
{
    float *samples = fftwf_alloc_real(Length);
    fftwf_complex *spectrum = fftwf_alloc_complex(Length / 2 + 1);
    fftwf_plan plan;
    {
        const std::lock_guard lock(Lzk::fftwPlannerMutex());
        plan = forward ? fftwf_plan_dft_r2c_1d(Length, samples, spectrum, FFTW_ESTIMATE)
                       : fftwf_plan_dft_c2r_1d(Length, spectrum, samples, FFTW_ESTIMATE);
    }
    for (int i = 0; i < Length; ++i)
        samples[i] = float(i % 17) - 8.0f;
    // The inverse transform overwrites its input; zeros stay zeros, run after run.
    std::fill_n(&spectrum[0][0], 2 * (Length / 2 + 1), 0.0f);
    constexpr int Rounds = 7;
    constexpr int Runs = 300;
    double best = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = Clock::now();
        for (int run = 0; run < Runs; ++run) {
            fftwf_execute(plan);
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / Runs);
    }
    {
        const std::lock_guard lock(Lzk::fftwPlannerMutex());
        fftwf_destroy_plan(plan);
    }
    fftwf_free(samples);
    fftwf_free(spectrum);
    return best;
}

arma::fvec testSignal()
{
    arma::arma_rng::set_seed(42);
    return arma::randn<arma::fvec>(Length);
}

// Runs the timed loop and states the time per call relative to the bare plan.
template <typename Body> void runAgainstBareFftw(benchmark::State &state, bool forward, Body body)
{
    const double bare = bareFftwSeconds(forward);
    const auto start = Clock::now();
    for (auto _ : state)
        body();
    const double perCall
        = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
    state.counters["ratioToBareFftw"] = perCall / bare;
    state.SetItemsProcessed(state.iterations() * Length);
}

void BM_FftBuffer_rfft(benchmark::State &state)
{
    const Lzk::FftBuffer buffer(Bins);
    const arma::fvec signal = testSignal();
    runAgainstBareFftw(state, true, [&] {
        arma::cx_fvec bins = buffer.rfft(signal);
        benchmark::DoNotOptimize(bins.memptr());
    });
}
BENCHMARK(BM_FftBuffer_rfft);

void BM_FftBuffer_irfft(benchmark::State &state)
{
    const Lzk::FftBuffer buffer(Bins);
    const arma::cx_fvec bins = buffer.rfft(testSignal());
    runAgainstBareFftw(state, false, [&] {
        arma::fvec samples = buffer.irfft(bins);
        benchmark::DoNotOptimize(samples.memptr());
    });
}
BENCHMARK(BM_FftBuffer_irfft);

// A 16,384-tap FIR turned into its response on the standard grid, as an optimiser does
// for every candidate.
void BM_FastFirFactory_build(benchmark::State &state)
{
    const Lzk::FastFirFactory factory(Lzk::SamplingMetaData::standard(48000.0));
    const arma::fvec taps = testSignal();
    const std::vector<float> coeffs(taps.begin(), taps.end());
    runAgainstBareFftw(state, true, [&] {
        auto filter = factory.build(coeffs, Length / 2);
        benchmark::DoNotOptimize(filter.get());
    });
}
BENCHMARK(BM_FastFirFactory_build);

} // namespace
