#include <base/dsp/crossover/crossoverconfig.h>
#include <base/dsp/crossover/crossovertarget.h>
#include <base/dsp/filters/filter.h>
#include <base/dsp/filters/iirfilter.h>
#include <base/dsp/fir/firfilter.h>

#include <benchmark/benchmark.h>

#include <QList>
#include <QtConcurrent>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

using namespace Lzk;

const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);

// One way of a six-way system: Linkwitz-Riley slopes of 4th order at its band edges.
class BandTarget final : public CrossoverTarget
{
public:
    BandTarget(double lowerHz, double upperHz)
        : m_highPass(lowerHz, Filtertype::HighPass, Characteristic::LinkwitzRiley, 4, grid48k)
        , m_lowPass(upperHz, Filtertype::LowPass, Characteristic::LinkwitzRiley, 4, grid48k)
    {}
    std::complex<double> valueAt(double omega) const override
    {
        return m_highPass.valueAt(omega) * m_lowPass.valueAt(omega);
    }
    double lowerFrequency() const override { return m_highPass.frequency(); }
    double upperFrequency() const override { return m_lowPass.frequency(); }

private:
    IirFilter m_highPass;
    IirFilter m_lowPass;
};

// A driver measured at 1 Pa with its own roll-offs, 2 ms late, with a little ripple.
std::vector<std::complex<float>> driverMeasurement(double lowerHz, double upperHz)
{
    const IirFilter highPass(
        lowerHz / 2.0, Filtertype::HighPass, Characteristic::Butterworth, 2, grid48k);
    const IirFilter lowPass(
        upperHz * 2.0, Filtertype::LowPass, Characteristic::Butterworth, 2, grid48k);
    const GainDelayPhaseFilter delay(grid48k, 0.002, 1.0, 0.0);
    std::vector<std::complex<float>> values(grid48k.n);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double omega = double(k) * grid48k.omegaStep;
        const double ripple = 1.0 + 0.1 * std::sin(double(k) * 0.05);
        values[k] = std::complex<float>(ripple * highPass.valueAt(omega) * lowPass.valueAt(omega)
                                        * delay.valueAt(omega));
    }
    return values;
}

struct Channel
{
    std::vector<std::complex<float>> measurement;
    std::shared_ptr<const BandTarget> target;
    CrossoverConfig config;
};

// Six ways from 40 Hz to 20 kHz, each designed with 16,384 taps and a 20 ms delay.
std::vector<Channel> sixChannels(bool optimize)
{
    const double edges[] = {40.0, 120.0, 400.0, 1200.0, 3500.0, 9000.0, 20000.0};
    std::vector<Channel> channels;
    for (int i = 0; i < 6; ++i) {
        Channel channel;
        channel.measurement = driverMeasurement(edges[i], edges[i + 1]);
        channel.target = std::make_shared<BandTarget>(edges[i], edges[i + 1]);
        channel.config.taps = 16384;
        channel.config.targetDelay = 0.02;
        channel.config.targetSpl = 100.0;
        channel.config.lowPassOnly = i == 0;
        channel.config.useOptimizer = optimize;
        channels.push_back(std::move(channel));
    }
    return channels;
}

std::unique_ptr<FirFilter> design(const Channel &channel)
{
    return FirFilter::buildCrossover(
        channel.measurement, grid48k, channel.config, *channel.target, grid48k);
}

// One channel: Arg 0 designs directly, Arg 1 with the optimiser refinement.
void BM_FirFilter_buildCrossover(benchmark::State &state)
{
    const std::vector<Channel> channels = sixChannels(state.range(0) != 0);
    const Channel &channel = channels[2];
    for (auto _ : state) {
        auto filter = design(channel);
        benchmark::DoNotOptimize(filter->getFirCoeffs().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirFilter_buildCrossover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Six channels at once on the global thread pool, as the developer simulation designs one
// FIR per output.
void BM_FirFilter_buildCrossoverSixChannels(benchmark::State &state)
{
    const std::vector<Channel> channels = sixChannels(state.range(0) != 0);
    const QList<Channel> inputs(channels.begin(), channels.end());
    for (auto _ : state) {
        const QList<std::shared_ptr<FirFilter>> filters
            = QtConcurrent::blockingMapped(inputs, [](const Channel &channel) {
                  return std::shared_ptr<FirFilter>(design(channel));
              });
        benchmark::DoNotOptimize(filters.front()->getFirCoeffs().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(channels.size()));
}
BENCHMARK(BM_FirFilter_buildCrossoverSixChannels)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
