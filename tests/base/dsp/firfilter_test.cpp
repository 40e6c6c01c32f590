#include <base/dsp/filters/samplingmetadata.h>
#include <base/dsp/fir/fftbuffer.h>
#include <base/dsp/fir/firfilter.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <tests/support/logcapture.h>

using namespace Lzk;

namespace {

const SamplingMetaData grid17(48000.0, 17); // N = 32

// A filter whose response is (close to) the given bins: coefficients from the inverse
// transform.
FirFilter filterWithResponse(const arma::cx_fvec &bins)
{
    const FftBuffer buffer(bins.n_elem);
    const arma::fvec coeffs = buffer.irfft(bins);
    return FirFilter(SamplingMetaData(48000.0, bins.n_elem),
                     std::vector<float>(coeffs.begin(), coeffs.end()),
                     buffer,
                     0);
}

} // namespace

TEST(FirFilter, unitCoefficientIsFlat)
{
    const FftBuffer buffer(8193);
    const FirFilter filter(SamplingMetaData::standard(48000.0), {1.0f}, buffer, 0);
    const std::vector<std::complex<float>> response = filter.getVector();
    ASSERT_EQ(response.size(), 8193u);
    for (const auto &bin : response)
        ASSERT_EQ(bin, std::complex<float>(1.0f, 0.0f));
    EXPECT_EQ(filter.passbandGain(), 1.0f);
    EXPECT_EQ(filter.delayIntroduced(), 0.0);
    EXPECT_TRUE(filter.getWindowCoeffs().empty());
}

TEST(FirFilter, coefficientsBeyondTransformLengthAreIgnored)
{
    const FftBuffer buffer(17);
    std::vector<float> coeffs(40, 0.0f);
    coeffs[0] = 1.0f;
    coeffs[35] = 100.0f;
    const FirFilter filter(grid17, coeffs, buffer, 20);
    for (const auto &bin : filter.getVector())
        EXPECT_EQ(bin, std::complex<float>(1.0f, 0.0f));
    EXPECT_EQ(filter.getFirCoeffs().size(), 40u);
    EXPECT_DOUBLE_EQ(filter.delayIntroduced(), 20.0 / 48000.0);
}

TEST(FirFilter, refusesBufferOfAnotherSize)
{
    const FftBuffer buffer(33);
    EXPECT_THROW(FirFilter(grid17, {1.0f}, buffer, 0), std::invalid_argument);
}

TEST(FirFilter, valueAtOutsideGridWarnsAndGivesZero)
{
    const FftBuffer buffer(17);
    const FirFilter filter(grid17, {0.5f, 0.5f}, buffer, 0);
    const double step = grid17.omegaStep;

    // The last bin still answers: (0.5 - 0.5) at the Nyquist frequency.
    EXPECT_EQ(filter.valueAt(16 * step), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(filter.valueAt(0.0), std::complex<double>(1.0, 0.0));

    struct Case
    {
        const char *name;
        double omega;
    };
    const Case outside[] = {{"past the end", 17 * step},
                            {"negative", -step},
                            {"slightly negative", -0.7 * step},
                            {"NaN", std::numeric_limits<double>::quiet_NaN()},
                            {"infinite", std::numeric_limits<double>::infinity()},
                            {"huge", 1e300}};
    for (const Case &c : outside) {
        SCOPED_TRACE(c.name);
        {
            const ZkTest::LogCapture catcher;
            EXPECT_EQ(filter.valueAt(c.omega), std::complex<double>(0.0, 0.0));
            ASSERT_EQ(catcher.warnings().size(), 1);
            EXPECT_TRUE(catcher.warnings()[0].startsWith("WARNING: requested filter frequency "));
            EXPECT_TRUE(catcher.warnings()[0].endsWith(" out of range."));
        }
        {
            const ZkTest::LogCapture catcher;
            EXPECT_EQ(filter.valueAtInterpolate(c.omega), std::complex<double>(0.0, 0.0));
            EXPECT_EQ(catcher.warnings().size(), 1);
        }
    }
}

TEST(FirFilter, interpolationOnBinReturnsBin)
{
    arma::cx_fvec bins(17);
    for (arma::uword k = 0; k < 17; ++k)
        bins[k] = std::polar(1.0f + 0.1f * float(k), 0.2f * float(k));
    bins[0] = 1.0f;
    bins[16] = 2.0f;
    const FirFilter filter = filterWithResponse(bins);
    const std::vector<std::complex<float>> response = filter.getVector();
    for (arma::uword k = 0; k < 17; ++k) {
        SCOPED_TRACE(k);
        const std::complex<double> v = filter.valueAtInterpolate(double(k) * grid17.omegaStep);
        EXPECT_NEAR(v.real(), response[k].real(), 1e-5);
        EXPECT_NEAR(v.imag(), response[k].imag(), 1e-5);
    }
}

TEST(FirFilter, interpolationNextToZeroTakesNearerBin)
{
    // (0.5, 0.5) has an exact zero at the Nyquist bin.
    const FftBuffer buffer(17);
    const FirFilter filter(grid17, {0.5f, 0.5f}, buffer, 0);
    const std::vector<std::complex<float>> response = filter.getVector();
    ASSERT_EQ(response[16], std::complex<float>(0.0f, 0.0f));
    ASSERT_NE(response[15], std::complex<float>(0.0f, 0.0f));

    const double step = grid17.omegaStep;
    const std::complex<double> left = filter.valueAtInterpolate(15.49 * step);
    EXPECT_EQ(left, std::complex<double>(response[15].real(), response[15].imag()));
    EXPECT_EQ(filter.valueAtInterpolate(15.5 * step), std::complex<double>(0.0, 0.0));
}

TEST(FirFilter, interpolationCrossesMinusPi)
{
    arma::cx_fvec bins(17, arma::fill::ones);
    bins[3] = std::polar(1.0f, 3.1f);
    bins[4] = std::polar(1.0f, -3.1f);
    const FirFilter filter = filterWithResponse(bins);
    // Halfway the phase is pi (not 0): the value is close to -1.
    const std::complex<double> middle = filter.valueAtInterpolate(3.5 * grid17.omegaStep);
    EXPECT_NEAR(middle.real(), -1.0, 1e-4);
    EXPECT_NEAR(middle.imag(), 0.0, 1e-4);
}

TEST(FirFilter, delayEstimateIsEnergyCentre)
{
    const FftBuffer buffer(17);
    std::vector<float> impulse(20, 0.0f);
    impulse[10] = 1.0f;
    EXPECT_DOUBLE_EQ(FirFilter(grid17, impulse, buffer, 0).estimateDelay_smp(), 10.0);
    // Energy, not amplitude: -2 at 4 weighs four times 1 at 9.
    EXPECT_DOUBLE_EQ(
        FirFilter(grid17, {0, 0, 0, 0, -2, 0, 0, 0, 0, 1}, buffer, 0).estimateDelay_smp(), 5.0);
}

TEST(FirFilter, passbandGainIsLargestMagnitude)
{
    arma::cx_fvec bins(17, arma::fill::ones);
    bins[5] = std::complex<float>(0.0f, -3.0f);
    bins[9] = 2.5f;
    EXPECT_NEAR(filterWithResponse(bins).passbandGain(), 3.0f, 1e-5f);
}

TEST(FirFilter, windowIsKeptForDisplay)
{
    const FftBuffer buffer(17);
    FirFilter filter(grid17, {1.0f, 0.5f}, buffer, 0);
    const std::vector<std::complex<float>> before = filter.getVector();
    filter.setWindowCoeffs({1.0f, 0.0f});
    EXPECT_EQ(filter.getWindowCoeffs(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(filter.getVector(), before);
}
