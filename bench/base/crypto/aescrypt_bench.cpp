#include <base/crypto/aescrypt.h>

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator rng(42);
    QByteArray data(size, '\0');
    for (char &c : data)
        c = char(rng.bounded(256));
    return data;
}

const QByteArray Password = "bench password";

void BM_AesCrypt_encrypt(benchmark::State &state)
{
    const QByteArray plain = randomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzk::AesCrypt::encrypt(plain, Password));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AesCrypt_decrypt(benchmark::State &state)
{
    const QByteArray container = Lzk::AesCrypt::encrypt(randomBytes(state.range(0)), Password);
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzk::AesCrypt::decrypt(container, Password));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_AesCrypt_encrypt)->Arg(10 * 1024)->Arg(2 * 1024 * 1024);
BENCHMARK(BM_AesCrypt_decrypt)->Arg(10 * 1024)->Arg(2 * 1024 * 1024);
