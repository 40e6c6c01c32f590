#include <base/dsp/filters/samplingmetadata.h>
#include <base/dsp/fir/fastfirfactory.h>
#include <base/dsp/fir/fftbuffer.h>
#include <base/dsp/fir/firfilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>

using namespace Lzk;

namespace {

arma::fvec randomSignal(arma::uword length, int seed)
{
    arma::arma_rng::set_seed(seed);
    return arma::randn<arma::fvec>(length);
}

} // namespace

TEST(FftBuffer, compatibilityFollowsBinCountModulo16)
{
    struct Case
    {
        std::uint64_t n;
        bool compatible;
    };
    const Case cases[] = {{8193, true}, {8192, false}, {4097, true}, {16385, true}, {18, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FftBuffer::isCompatible(SamplingMetaData(48000.0, c.n)), c.compatible);
    }
}

TEST(FftBuffer, inverseRestoresSignalOf16384Samples)
{
    const FftBuffer buffer(8193);
    ASSERT_EQ(buffer.transformLength(), 16384u);
    const arma::fvec signal = randomSignal(16384, 7);

    const arma::fvec original = signal;
    const arma::cx_fvec bins = buffer.rfft(signal);
    ASSERT_EQ(bins.n_elem, 8193u);
    // Transformed in place where aligned: the input must stay as it was.
    EXPECT_TRUE(arma::all(signal == original));
    const arma::fvec restored = buffer.irfft(bins);
    ASSERT_EQ(restored.n_elem, 16384u);
    EXPECT_LT(arma::abs(restored - signal).max(), 1e-5f);
}

TEST(FftBuffer, forwardTransformMatchesDirectSum)
{
    // The sign convention and the bin layout: X[k] = sum x[t] e^(-j 2 pi k t / N).
    const FftBuffer buffer(17);
    const arma::fvec signal = randomSignal(32, 3);
    const arma::cx_fvec bins = buffer.rfft(signal);
    for (arma::uword k = 0; k < 17; ++k) {
        std::complex<double> expected;
        for (arma::uword t = 0; t < 32; ++t)
            expected += double(signal[t])
                        * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t) / 32.0);
        SCOPED_TRACE(k);
        EXPECT_NEAR(bins[k].real(), expected.real(), 1e-4);
        EXPECT_NEAR(bins[k].imag(), expected.imag(), 1e-4);
    }
}

TEST(FftBuffer, impulseAndConstantAreUnscaled)
{
    const FftBuffer buffer(4097);
    arma::fvec impulse(8192, arma::fill::zeros);
    impulse[0] = 1.0f;
    const arma::cx_fvec flat = buffer.rfft(impulse);
    EXPECT_TRUE(arma::all(arma::real(flat) == 1.0f));
    EXPECT_TRUE(arma::all(arma::imag(flat) == 0.0f));

    const arma::cx_fvec dc = buffer.rfft(arma::fvec(8192, arma::fill::ones));
    EXPECT_FLOAT_EQ(dc[0].real(), 8192.0f);
    EXPECT_LT(arma::abs(dc.tail(4096)).max(), 1e-3f);
}

TEST(FftBuffer, imaginaryPartsOfEdgeBinsAreIgnored)
{
    const FftBuffer buffer(33);
    arma::cx_fvec bins = buffer.rfft(randomSignal(64, 11));
    const arma::fvec plain = buffer.irfft(bins);
    bins[0].imag(5.0f);
    bins[32].imag(-3.0f);
    EXPECT_TRUE(arma::all(buffer.irfft(bins) == plain));
}

TEST(FftBuffer, refusesSizesAndArgumentsThatCannotWork)
{
    EXPECT_THROW(FftBuffer(0), std::invalid_argument);
    EXPECT_THROW(FftBuffer(1), std::invalid_argument);
    EXPECT_THROW(FftBuffer(std::size_t(1) << 40), std::invalid_argument);

    const FftBuffer buffer(17);
    EXPECT_THROW(buffer.rfft(arma::fvec(31, arma::fill::ones)), std::invalid_argument);
    EXPECT_THROW(buffer.rfft(arma::fvec()), std::invalid_argument);
    EXPECT_THROW(buffer.irfft(arma::cx_fvec(16, arma::fill::ones)), std::invalid_argument);
    EXPECT_THROW(buffer.irfft(arma::cx_fvec(18, arma::fill::ones)), std::invalid_argument);
    std::vector<std::complex<float>> tooFewBins(16);
    EXPECT_THROW(buffer.rfftPadded(std::vector<float>(32, 1.0f), tooFewBins),
                 std::invalid_argument);
    // A longer signal is cut to its first N samples.
    arma::fvec longer(40, arma::fill::zeros);
    longer[35] = 1.0f;
    EXPECT_EQ(arma::abs(buffer.rfft(longer)).max(), 0.0f);
}

TEST(FftBuffer, lengthsBeyondPowersOfTwoWork)
{
    // FFTW takes any length, also grids the measurement list would refuse.
    const FftBuffer buffer(8192);
    const arma::fvec signal = randomSignal(16382, 5);
    EXPECT_LT(arma::abs(buffer.irfft(buffer.rfft(signal)) - signal).max(), 1e-5f);
}

TEST(FftBuffer, buffersMadeOnSeveralThreadsAgree)
{
    // Planning is serialised; each thread then transforms on its own buffer.
    const arma::fvec signal = randomSignal(2048, 13);
    const FftBuffer reference(1025);
    const arma::cx_fvec expected = reference.rfft(signal);

    constexpr int Threads = 6;
    std::vector<arma::cx_fvec> results(Threads);
    std::vector<float> roundTripErrors(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Distinct sizes force new plans while other threads plan too.
            const FftBuffer other(std::size_t(100 + 37 * t));
            const arma::fvec mine = arma::linspace<arma::fvec>(0.0f, 1.0f, other.transformLength());
            roundTripErrors[t] = arma::abs(other.irfft(other.rfft(mine)) - mine).max();
            const FftBuffer same(1025);
            results[t] = same.rfft(signal);
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(arma::all(results[t] == expected));
        EXPECT_LT(roundTripErrors[t], 1e-5f);
    }
}

TEST(FastFirFactory, buildsFiltersOnItsGrid)
{
    const FastFirFactory factory(SamplingMetaData(48000.0, 513));
    const auto filter = factory.build({0.0f, 0.0f, 1.0f}, 2);
    EXPECT_EQ(filter->samplingMetaData(), factory.meta);
    EXPECT_EQ(filter->getFirCoeffs(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_DOUBLE_EQ(filter->delayIntroduced(), 2.0 / 48000.0);
    // Two samples of delay: the phase at bin 256 (a quarter of the sample rate) is -pi.
    const std::complex<double> quarter = filter->valueAt(256 * factory.meta.omegaStep);
    EXPECT_NEAR(quarter.real(), -1.0, 1e-6);
    EXPECT_NEAR(quarter.imag(), 0.0, 1e-6);
}
