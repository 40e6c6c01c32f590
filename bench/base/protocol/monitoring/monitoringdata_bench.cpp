#include <base/core/littleendian.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace Lzk;

// A 16-input, 16-output amplifier packet with every extension block the devices send.
QByteArray amplifierPacket()
{
    const std::pair<int, int> blocks[]
        = {{1, 4}, {2, 16}, {4, 8}, {5, 12}, {6, 20}, {7, 32}, {8, 32}};
    constexpr int nInputs = 16;
    constexpr int nOutputs = 16;
    QByteArray out;
    out.append(char(1))
        .append(char(nInputs))
        .append(char(nOutputs))
        .append(char(std::size(blocks)));
    for (const auto &[type, size] : blocks)
        out.append(char(type)).append(char(size));
    std::mt19937 random(121);
    for (const auto &[type, size] : blocks) {
        for (int i = 0; i < size; ++i)
            out.append(char(random() & 0xFF));
    }
    for (int i = 0; i < nInputs + nOutputs + 3 * nOutputs; ++i) {
        char level[4];
        storeLe<float>(level, float(random() % 1000) / 1000.0f);
        out.append(level, 4);
    }
    return out;
}

// One notification as the monitoring window reads it: parse, then every accessor.
void BM_MonitoringData_parseAndReadAll(benchmark::State &state)
{
    const QByteArray packet = amplifierPacket();
    for (auto _ : state) {
        const MonitoringData data(packet);
        float sum = 0.0f;
        for (const float level : data.inputLevels())
            sum += level;
        for (const float level : data.outputLevels())
            sum += level;
        int values = data.cpuWorkload() + data.mem1Utilistion() + data.mem2Utilistion()
                     + data.thermoTemp() + data.powerSupplyTemp() + data.currentInputtype();
        sum += data.minPeakLimiterFactor() + data.minThermoLimiterFactor()
               + data.minPowerLimiterFactor();
        for (int i = 0; i < 4; ++i)
            values += data.fanSpeed_rpm(i) + data.voltage(i) + data.temperature_degC(i);
        for (int i = 0; i < 16; ++i) {
            values += data.signalState(i) + data.signalStatePerHwi(i) + data.effHwiPerInput(i)
                      + data.isOmcAboveThreshold(i) + data.isCompressorAboveThreshold(i)
                      + data.isCompressorOutAboveThreshold(i);
            const tSignalSummaryExtensionBlock summary = data.signalSummaryExtensionBlock(i);
            sum += summary.limiterFactor1 * summary.limiterFactor2;
        }
        values += data.systemStatusFlag(tSystemStatusExtensionHeader::StatusBit::Fan0Alert);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * packet.size());
}
BENCHMARK(BM_MonitoringData_parseAndReadAll);

} // namespace
