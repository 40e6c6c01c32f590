#include <base/transport/slipframing.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

using namespace Lzk;

QByteArray slipPayload(qsizetype size)
{
    QByteArray data(size, '\0');
    QRandomGenerator random(1055);
    for (char &byte : data)
        byte = char(random.bounded(256));
    return data;
}

// Frames of the given payload size, as many as make up about 1 MB per iteration.
void BM_SlipEncode_encode(benchmark::State &state)
{
    const qsizetype frameSize = state.range(0);
    const QByteArray payload = slipPayload(frameSize);
    const qsizetype frames = std::max<qsizetype>(1, (1 << 20) / frameSize);
    for (auto _ : state) {
        for (qsizetype i = 0; i < frames; ++i)
            benchmark::DoNotOptimize(slipEncode(payload));
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * frames * frameSize);
}
BENCHMARK(BM_SlipEncode_encode)->Arg(64)->Arg(1500)->Arg(1 << 20);

void BM_SlipDecoder_feed(benchmark::State &state)
{
    const qsizetype frameSize = state.range(0);
    const QByteArray frame = slipEncode(slipPayload(frameSize));
    const qsizetype frames = std::max<qsizetype>(1, (1 << 20) / frameSize);
    QByteArray stream;
    for (qsizetype i = 0; i < frames; ++i)
        stream += frame;
    for (auto _ : state) {
        SlipDecoder decoder;
        // Fed in pieces of a typical serial read.
        for (qsizetype at = 0; at < stream.size(); at += 4096)
            benchmark::DoNotOptimize(decoder.feed(
                QByteArrayView(stream).sliced(at, std::min<qsizetype>(4096, stream.size() - at))));
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * frames * frameSize);
}
// The largest frame the datagram length allows stands for bulk data.
BENCHMARK(BM_SlipDecoder_feed)->Arg(64)->Arg(1500)->Arg(65535);

} // namespace
