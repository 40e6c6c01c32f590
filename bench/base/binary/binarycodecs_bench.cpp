#include <base/binary/dspblockcodecs.h>
#include <base/binary/partialcrc.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

// Images reach some hundred kilobytes with FIR areas; the CRC runs once per written image.
void BM_PartialCrc_crc16CcittFalse(benchmark::State &state)
{
    QRandomGenerator rng(42);
    QByteArray data(state.range(0), '\0');
    for (char &c : data)
        c = char(rng.bounded(256));
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzk::crc16CcittFalse(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// One FIR of an output, scrambled in place before it is stored.
void BM_Scrambler_obfuscate(benchmark::State &state)
{
    QRandomGenerator rng(7);
    QList<float> coefficients(state.range(0));
    for (float &x : coefficients)
        x = float(rng.generateDouble() - 0.5);
    for (auto _ : state) {
        Lzk::obfuscate(coefficients);
        benchmark::DoNotOptimize(coefficients.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_PartialCrc_crc16CcittFalse)->Arg(65536);
BENCHMARK(BM_Scrambler_obfuscate)->Arg(4096);
