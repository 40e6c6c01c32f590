#include <domain/firmware/firmwarecrypt.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

void BM_FirmwareCrypt_decryptFw(benchmark::State &state)
{
    QRandomGenerator rng(7);
    QByteArray image(state.range(0), '\0');
    for (char &c : image)
        c = char(rng.bounded(256));
    const QByteArray key(32, char(0x5A));
    const QByteArray iv(16, char(0x11));
    const QByteArray body = Lzl::encryptFw(image, key, iv);
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzl::decryptFw(body, key, iv));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FirmwareCrypt_decryptFw)->Arg(16 * 1024 * 1024)->Unit(benchmark::kMillisecond);
