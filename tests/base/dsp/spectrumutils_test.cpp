#include <base/dsp/filters/impulsemeasures.h>
#include <base/dsp/filters/spectrumutils.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tests/support/exceptionmessage.h>

using namespace Lzk;

namespace {

// Plain mean over each bin's band, to check the running-sum version against.
template <typename ColT> ColT bruteForceLogSmooth(const ColT &x, double df, double b)
{
    const double factor = std::pow(2.0, 1.0 / b);
    ColT y(x.n_elem);
    for (arma::uword i = 0; i < x.n_elem; ++i) {
        const double f = double(i) * df;
        const auto lo = arma::uword(std::round(f / factor / df));
        const auto hi = std::min(x.n_elem - 1, arma::uword(std::round(f * factor / df)));
        y(i) = arma::mean(x.subvec(lo, hi));
    }
    return y;
}

// Pure delay of k samples as a one-sided spectrum of n bins (impulse length 2n - 2).
template <typename ColT> ColT delaySpectrum(arma::uword n, double k)
{
    using Elem = typename ColT::elem_type;
    ColT h(n);
    for (arma::uword i = 0; i < n; ++i)
        h(i) = Elem(std::polar(1.0, -std::numbers::pi * double(i) * k / double(n - 1)));
    return h;
}

} // namespace

TEST(LogSmooth, averagesOverTheOctaveBand)
{
    arma::vec ramp = arma::regspace(0.0, 31.0);
    const arma::vec smoothed = logSmooth(ramp, 3.0, 1.0);
    // B = 1: bin 10 takes bins 5..20.
    EXPECT_DOUBLE_EQ(smoothed(10), 12.5);
    EXPECT_DOUBLE_EQ(smoothed(0), 0.0);
    ramp(0) = 42.0;
    EXPECT_DOUBLE_EQ(logSmooth(ramp, 3.0, 1.0)(0), 42.0);
    EXPECT_TRUE(logSmooth(arma::vec(), 1.0, 3.0).is_empty());
    EXPECT_TRUE(logSmooth(arma::fvec(), 1.0, 3.0).is_empty());
}

TEST(LogSmooth, runningSumMatchesPlainMean)
{
    arma::arma_rng::set_seed(7);
    const arma::vec x = arma::randu<arma::vec>(500);
    const arma::fvec xf = arma::conv_to<arma::fvec>::from(x);
    for (double b : {1.0, 3.0, 6.0, 24.0}) {
        SCOPED_TRACE("B = " + std::to_string(b));
        EXPECT_TRUE(arma::approx_equal(
            logSmooth(x, 2.9296875, b), bruteForceLogSmooth(x, 2.9296875, b), "absdiff", 1e-12));
        EXPECT_TRUE(arma::approx_equal(
            logSmooth(xf, 2.9296875, b), bruteForceLogSmooth(xf, 2.9296875, b), "absdiff", 1e-4f));
    }
}

TEST(FindFreqRange, bandLimitedCurve)
{
    const SamplingMetaData sampling(48000.0, 1025);
    arma::vec band(1025, arma::fill::zeros);
    band.subvec(100, 200).fill(1.0);
    // Bin 91's sixth-octave band 81..102 holds 3 of 22 ones (> 0.1), bin 90's only 2 of 22;
    // at the top bin 219 (195..246) holds 6 of 52, bin 220 5 of 52.
    EXPECT_EQ(findFreqRange(band, sampling), std::make_pair(std::int64_t(91), std::int64_t(219)));
    EXPECT_EQ(findFreqRange(arma::vec(1025, arma::fill::ones), sampling),
              std::make_pair(std::int64_t(0), std::int64_t(1024)));
    EXPECT_EQ(findFreqRange(arma::vec(1025, arma::fill::zeros), sampling),
              std::make_pair(std::int64_t(-1), std::int64_t(-1)));
    EXPECT_EQ(findFreqRange(arma::vec(), sampling),
              std::make_pair(std::int64_t(-1), std::int64_t(-1)));
}

TEST(DBAmpl, floorsAtMinusEighty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const arma::vec levels = dBAmpl(arma::vec{0.0, 1.0, 10.0, 1e-5, 0.5, nan});
    EXPECT_DOUBLE_EQ(levels(0), -80.0);
    EXPECT_DOUBLE_EQ(levels(1), 0.0);
    EXPECT_DOUBLE_EQ(levels(2), 20.0);
    EXPECT_DOUBLE_EQ(levels(3), -80.0);
    EXPECT_NEAR(levels(4), -6.0206, 1e-4);
    EXPECT_TRUE(std::isnan(levels(5)));
}

TEST(CompleteFrequencyVector, mirrorsAndConjugates)
{
    const std::complex<double> a(1, 2), b(3, -4), c(5, 6);
    const arma::cx_vec full = completeFrequencyVector(arma::cx_vec{a, b, c});
    ASSERT_EQ(full.n_elem, 4u);
    EXPECT_EQ(full(0), a);
    EXPECT_EQ(full(1), b);
    EXPECT_EQ(full(2), std::conj(c));
    EXPECT_EQ(full(3), std::conj(b));

    const arma::cx_fvec fullF
        = completeFrequencyVector(arma::cx_fvec{{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    EXPECT_TRUE(arma::approx_equal(
        fullF, arma::cx_fvec{{1, 1}, {2, 2}, {3, 3}, {4, -4}, {3, -3}, {2, -2}}, "absdiff", 0.0f));
    EXPECT_TRUE(arma::approx_equal(
        completeFrequencyVector(arma::vec{1, 2, 3}), arma::vec{1, 2, 3, 2}, "absdiff", 0.0));
    EXPECT_TRUE(completeFrequencyVector(arma::cx_vec{a}).is_empty());
    EXPECT_THROW(completeFrequencyVector(arma::cx_vec()), std::length_error);
}

TEST(Distribution, centreAndStart)
{
    EXPECT_DOUBLE_EQ(centreOfDistribution(arma::vec{0, 0, 1, 0}), 2.0);
    EXPECT_DOUBLE_EQ(centreOfDistribution(arma::vec{1, 1}), 0.5);
    EXPECT_FLOAT_EQ(float(centreOfDistribution(arma::fvec{1, 0, 0, 3})), 2.25f);
    EXPECT_TRUE(std::isnan(centreOfDistribution(arma::vec())));
    EXPECT_TRUE(std::isnan(centreOfDistribution(arma::vec{0, 0})));

    const arma::vec energies{1, 10, 100, 5};
    struct Case
    {
        double thresholdDb;
        int start;
    };
    for (const Case &c :
         {Case{0.0, 4}, Case{9.0, 2}, Case{15.0, 1}, Case{19.0, 1}, Case{25.0, 0}, Case{40.0, 0}}) {
        SCOPED_TRACE("threshold " + std::to_string(c.thresholdDb));
        EXPECT_EQ(startOfDistribution(energies, c.thresholdDb), c.start);
        EXPECT_EQ(startOfDistribution(arma::conv_to<arma::fvec>::from(energies), c.thresholdDb),
                  c.start);
    }
    EXPECT_THROW_MESSAGE(startOfDistribution(arma::vec(), 20.0),
                         std::logic_error,
                         "Mat::max(): object has no elements");
}

TEST(ImpulseMeasures, delayOfSpectrum)
{
    EXPECT_NEAR(curveOffset_samples(arma::cx_vec(33, arma::fill::ones)), 0.0, 1e-12);
    EXPECT_NEAR(curveOffset_samples(arma::cx_fvec(33, arma::fill::ones)), 0.0, 1e-6);
    for (double k : {1.0, 5.0, 17.0, 40.0}) {
        SCOPED_TRACE("delay " + std::to_string(k));
        EXPECT_NEAR(curveOffset_samples(delaySpectrum<arma::cx_vec>(33, k)), k, 1e-9);
        EXPECT_NEAR(curveOffset_samples(delaySpectrum<arma::cx_fvec>(33, k)), k, 1e-3);
        EXPECT_EQ(curveImpulseStart_samples(delaySpectrum<arma::cx_vec>(33, k), 30.0), k);
        EXPECT_EQ(curveImpulseStart_samples(delaySpectrum<arma::cx_fvec>(33, k), 20.0), k);
    }
    // A spectrum of one bin has an empty impulse response.
    EXPECT_THROW(curveImpulseStart_samples(arma::cx_vec{{1.0, 0.0}}, 30.0), std::logic_error);
}
