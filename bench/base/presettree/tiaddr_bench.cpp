#include <base/presettree/tiaddr.h>
#include <base/presettree/tibaddr.h>

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

using namespace Lzk;

namespace {

// Addresses of the shape a processor preset has: outputs with EQs and per-band values.
QStringList realisticAddressTexts(int count)
{
    static const char *const leaves[] = {"gain", "freq", "q", "eqtype"};
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> output(0, 23);
    std::uniform_int_distribution<int> eq(0, 23);
    std::uniform_int_distribution<int> leaf(0, 3);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        texts.append(QStringLiteral("/device[0]/output[%1]/eq[%2]/%3[0]")
                         .arg(output(rng))
                         .arg(eq(rng))
                         .arg(QString::fromLatin1(leaves[leaf(rng)])));
    }
    return texts;
}

void BM_TIAddr_fromString(benchmark::State &state)
{
    const QStringList texts = realisticAddressTexts(1024);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TIAddr::fromString(texts.at(i)));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TIAddr_fromString);

void BM_TIAddr_toString(benchmark::State &state)
{
    const TIAddr a = TIAddr::fromString(u"/device[0]/output[3]/eq[7]/gain[0]");
    for (auto _ : state)
        benchmark::DoNotOptimize(a.toString());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TIAddr_toString);

// Matching against the kind of pattern list the model configuration keys its limits by.
void BM_TIBAddr_contains(benchmark::State &state)
{
    const TIBAddr patterns = TIBAddr::fromString(
        u"/device/input[*]/eq[*]/gain, /device/output[*]/eq[*]/freq,"
        u" /device/output[*]/band-peaklimiter/attack-time, /device/output[*]/eq[*]/gain");
    QList<TIAddr> addresses;
    for (const QString &text : realisticAddressTexts(1024))
        addresses.append(TIAddr::fromString(text));
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(patterns.contains(addresses.at(i)));
        i = (i + 1) % addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TIBAddr_contains);

} // namespace
