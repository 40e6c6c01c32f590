#include <base/dsp/filters/samplingmetadata.h>
#include <base/dsp/fir/fftbuffer.h>
#include <base/dsp/fir/firability.h>
#include <base/dsp/fir/phase.h>
#include <base/dsp/fir/resample.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

using namespace Lzk;

namespace {

constexpr double pi = std::numbers::pi;

arma::cx_vec pureDelay(const SamplingMetaData &grid, double delaySeconds)
{
    arma::cx_vec spectrum(grid.n);
    for (arma::uword i = 0; i < grid.n; ++i)
        spectrum[i] = std::polar(1.0, -double(i) * grid.omegaStep * delaySeconds);
    return spectrum;
}

std::vector<std::complex<float>> ramp(std::size_t count)
{
    std::vector<std::complex<float>> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = std::polar(1.0f + 0.05f * float(i), 0.3f * float(i) - 1.0f);
    return values;
}

} // namespace

TEST(Phase, unwrapVec)
{
    struct Case
    {
        const char *name;
        std::vector<double> input;
        double centre;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"jump down", {3.0, -3.0}, 0.0, {3.0, 2.0 * pi - 3.0}},
        {"jump up", {-3.0, 3.0}, 0.0, {-3.0, 3.0 - 2.0 * pi}},
        {"one element", {2.0}, 0.0, {2.0}},
        {"empty", {}, 0.0, {}},
        {"step of exactly pi stays", {0.0, pi}, 0.0, {0.0, pi}},
        {"correction carries on", {3.0, -3.0, -2.9}, 0.0, {3.0, 2 * pi - 3.0, 2 * pi - 2.9}},
        // Centred on -pi: a step of -1.5 pi is allowed, +0.5 pi wraps down.
        {"moved centre", {0.0, -1.5 * pi, -1.0 * pi}, -1.0, {0.0, -1.5 * pi, -3.0 * pi}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arma::vec phase(c.input);
        unwrapVec(phase, c.centre);
        ASSERT_EQ(phase.n_elem, c.expected.size());
        for (arma::uword i = 0; i < phase.n_elem; ++i)
            EXPECT_NEAR(phase[i], c.expected[i], 1e-12);
    }
}

TEST(Phase, groupDelayOfPureDelay)
{
    const SamplingMetaData grid(48000.0, 513);
    const double tau = 0.004; // omegaStep * tau is below pi
    const arma::vec delay = groupDelay(pureDelay(grid, tau), grid);
    ASSERT_EQ(delay.n_elem, 513u);
    EXPECT_EQ(delay[0], 0.0);
    for (arma::uword i = 1; i < delay.n_elem; ++i)
        ASSERT_NEAR(delay[i], -tau, 1e-12);
}

TEST(Phase, analyticSignalOfCosineIsExponential)
{
    const arma::uword length = 64;
    arma::vec samples(length);
    for (arma::uword t = 0; t < length; ++t)
        samples[t] = std::cos(2.0 * pi * 5.0 * double(t) / double(length));
    const arma::cx_vec analytic = analyticSignal(samples);
    ASSERT_EQ(analytic.n_elem, length);
    for (arma::uword t = 0; t < length; ++t) {
        const std::complex<double> expected
            = std::polar(1.0, 2.0 * pi * 5.0 * double(t) / double(length));
        EXPECT_NEAR(analytic[t].real(), expected.real(), 1e-12);
        EXPECT_NEAR(analytic[t].imag(), expected.imag(), 1e-12);
    }
    EXPECT_TRUE(analyticSignal(arma::vec()).is_empty());
}

TEST(Phase, transitionIndexFindsLastBinAboveDelay)
{
    const SamplingMetaData grid(48000.0, 1001);
    const double tau = 0.001;
    // Group delay 3 ms up to bin 400, 0.5 ms above.
    arma::vec unwrapped(1001);
    unwrapped[0] = 0.0;
    for (arma::uword i = 1; i < 1001; ++i)
        unwrapped[i] = unwrapped[i - 1] - grid.omegaStep * (i <= 400 ? 0.003 : 0.0005);
    const arma::vec wrapped = arma::atan2(arma::sin(unwrapped), arma::cos(unwrapped));
    EXPECT_EQ(findTransitionIndex(wrapped, grid, tau, 0), 400);
    EXPECT_EQ(findTransitionIndex(wrapped, grid, 0.004, 0), 0);
    EXPECT_EQ(findTransitionIndex(wrapped, grid, tau, 500), 400);
    EXPECT_EQ(findTransitionIndex(wrapped, grid, tau, 1000), 0);
    EXPECT_THROW(findTransitionIndex(wrapped, grid, tau, 1001), std::invalid_argument);
    EXPECT_THROW(findTransitionIndex(wrapped, grid, tau, -1), std::invalid_argument);
}

TEST(Phase, mixedPhaseBecomesPureDelay)
{
    const SamplingMetaData grid(48000.0, 257);
    // A gentle minimum-phase shape: one-pole low-pass, group delay far below 5 ms.
    arma::cx_vec minimum(257);
    for (arma::uword i = 0; i < 257; ++i) {
        const std::complex<double> z = std::polar(1.0, -double(i) * pi / 256.0);
        minimum[i] = 0.5 / (1.0 - 0.5 * z);
    }
    const double tau = 0.005;
    const arma::cx_vec mixed = mixedPhaseFilterFromMinimal(minimum, grid, tau);
    const arma::cx_vec delay = pureDelay(grid, tau);
    ASSERT_EQ(mixed.n_elem, 257u);
    for (arma::uword i = 0; i < 257; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::abs(mixed[i]), std::abs(minimum[i]), 1e-12);
        EXPECT_NEAR(std::arg(mixed[i] * std::conj(delay[i])), 0.0, 1e-9);
    }

    const arma::cx_vec zeroDelay = mixedPhaseFilterFromMinimal(minimum, grid, 0.0);
    const int k = findTransitionIndex(arma::arg(minimum), grid, 0.0, 2);
    ASSERT_GT(k, 0);
    for (arma::uword i = arma::uword(k); i < 257; ++i)
        EXPECT_NEAR(zeroDelay[i].imag(), 0.0, 1e-12);
}

TEST(Resample, sameGridReturnsInput)
{
    const std::vector<std::complex<float>> values = ramp(65);
    for (const double offsetMs : {0.0, 1.25}) {
        const SamplingMetaData grid(48000.0, 65, offsetMs);
        for (const bool interpolate : {false, true}) {
            SCOPED_TRACE(testing::Message() << offsetMs << " ms, interpolate " << interpolate);
            const arma::cx_vec result = resample(values, grid, grid, interpolate);
            ASSERT_EQ(result.n_elem, 65u);
            for (arma::uword i = 0; i < 65; ++i) {
                EXPECT_NEAR(result[i].real(), values[i].real(), 2e-5);
                EXPECT_NEAR(result[i].imag(), values[i].imag(), 2e-5);
            }
        }
    }
}

TEST(Resample, twiceAsFineGridInterpolatesBetweenBins)
{
    const std::vector<std::complex<float>> values = ramp(9);
    const SamplingMetaData source(48000.0, 9);
    const SamplingMetaData fine(48000.0, 17);
    const arma::cx_vec nearest = resample(values, source, fine, false);
    const arma::cx_vec smooth = resample(values, source, fine, true);
    ASSERT_EQ(smooth.n_elem, 17u);
    for (arma::uword i = 0; i < 16; i += 2) {
        EXPECT_NEAR(std::abs(smooth[i] - std::complex<double>(values[i / 2])), 0.0, 1e-6);
        // Halfway between: mean of log magnitudes and mean of phases.
        const double magnitude = std::sqrt(std::abs(values[i / 2]) * std::abs(values[i / 2 + 1]));
        const double angle = (std::arg(values[i / 2]) + std::arg(values[i / 2 + 1])) / 2.0;
        const std::complex<double> expected = std::polar(magnitude, angle);
        if (i + 1 < 16) {
            EXPECT_NEAR(std::abs(smooth[i + 1] - expected), 0.0, 1e-5);
            // Nearest: x.5 rounds away from zero, to the upper bin.
            EXPECT_EQ(nearest[i + 1], std::complex<double>(values[i / 2 + 1]));
        }
    }
    // Source position 8 is the last; 8.5 and beyond stay 0.
    EXPECT_NE(smooth[16], std::complex<double>(0.0, 0.0));
    const arma::cx_vec wider = resample(values, source, SamplingMetaData(96000.0, 17), true);
    EXPECT_NE(wider[8], std::complex<double>(0.0, 0.0));
    EXPECT_EQ(wider[9], std::complex<double>(0.0, 0.0));
    EXPECT_EQ(wider[16], std::complex<double>(0.0, 0.0));
}

TEST(Resample, zeroNeighbourIsTakenNotInterpolated)
{
    const std::vector<std::complex<float>> values = {{2.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 4.0f}};
    const SamplingMetaData source(48000.0, 3);
    // Destination points at source positions 0, 0.4, 0.8, 1.2, 1.6, 2.0.
    const SamplingMetaData destination(48000.0, 6);
    const arma::cx_vec result = resample(values, source, destination, true);
    const std::complex<double> expected[] = {{2, 0}, {2, 0}, {0, 0}, {0, 0}, {0, 4}, {0, 4}};
    for (arma::uword i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::abs(result[i] - expected[i]), 0.0, 1e-6);
    }
}

TEST(Resample, stopsAtEndOfDestination)
{
    // A coarse destination of few bins over a long source: the loop must not run on past
    // the destination's last bin.
    const std::vector<std::complex<float>> values = ramp(1025);
    const SamplingMetaData source(48000.0, 1025);
    const SamplingMetaData shortDestination(3000.0, 5);
    for (const bool interpolate : {false, true}) {
        SCOPED_TRACE(interpolate);
        const arma::cx_vec result = resample(values, source, shortDestination, interpolate);
        ASSERT_EQ(result.n_elem, 5u);
        // Step ratio 16: the last destination bin sits on source bin 64.
        EXPECT_NEAR(std::abs(result[4] - std::complex<double>(values[64])), 0.0, 1e-5);
    }
    const arma::cx_vec fromNothing = resample({}, source, SamplingMetaData(48000.0, 4), true);
    EXPECT_TRUE(arma::all(fromNothing == std::complex<double>(0.0, 0.0)));
}

TEST(Resample, refusesStepRatioThatIsNotFiniteAndPositive)
{
    const std::vector<std::complex<float>> values = ramp(9);
    const SamplingMetaData source(48000.0, 9);
    struct Case
    {
        const char *name;
        SamplingMetaData from;
        SamplingMetaData to;
    };
    SamplingMetaData nanGrid = source;
    nanGrid.omegaStep = std::numeric_limits<double>::quiet_NaN();
    SamplingMetaData zeroGrid = source;
    zeroGrid.omegaStep = 0.0;
    const Case cases[] = {
        {"zero destination step", source, SamplingMetaData(0.0, 9)},
        {"zero source step", zeroGrid, source},
        {"negative destination step", source, SamplingMetaData(-48000.0, 9)},
        {"unknown grid", source, SamplingMetaData()},
        {"NaN step", source, nanGrid},
        {"single-point destination", source, SamplingMetaData(48000.0, 1)},
        {"empty destination", source, SamplingMetaData(48000.0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool interpolate : {false, true})
            EXPECT_THROW(resample(values, c.from, c.to, interpolate), std::invalid_argument);
    }
}

TEST(Firability, perfectWindowGivesZeroAndShortWindowsRaiseIt)
{
    const FftBuffer buffer(129); // N = 256
    // Target: an impulse response decaying over about 100 samples.
    arma::fvec impulse(256, arma::fill::zeros);
    for (arma::uword t = 0; t < 120; ++t)
        impulse[t] = std::exp(-float(t) / 20.0f) * std::cos(0.3f * float(t));
    const arma::cx_fvec target = buffer.rfft(impulse);
    const arma::cx_fvec plant(129, arma::fill::ones);

    EXPECT_NEAR(
        measureFirability(target, arma::fvec(256, arma::fill::ones), plant, buffer), 0.0, 1e-8);
    const double long128
        = measureFirability(target, arma::fvec(128, arma::fill::ones), plant, buffer);
    const double short32
        = measureFirability(target, arma::fvec(32, arma::fill::ones), plant, buffer);
    EXPECT_GT(long128, 0.0);
    EXPECT_GT(short32, long128);

    EXPECT_THROW(measureFirability(target, arma::fvec(257, arma::fill::ones), plant, buffer),
                 std::invalid_argument);
    EXPECT_THROW(
        measureFirability(
            target, arma::fvec(8, arma::fill::ones), arma::cx_fvec(128, arma::fill::ones), buffer),
        std::logic_error);
}
