#include "designtesthelpers.h"

#include <base/dsp/crossover/crossoverconfig.h>
#include <base/dsp/crossover/crossovertarget.h>
#include <base/dsp/filters/filter.h>
#include <base/dsp/filters/iirfilter.h>
#include <base/dsp/filters/samplingmetadata.h>
#include <base/dsp/filters/windowfunctions.h>
#include <base/dsp/fir/firfilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Lzk;
using namespace Lzk::DesignTest;

namespace {

constexpr double pi = std::numbers::pi;

class FunctionTarget final : public CrossoverTarget
{
public:
    explicit FunctionTarget(std::function<std::complex<double>(double)> response)
        : m_response(std::move(response))
    {}
    std::complex<double> valueAt(double omega) const override { return m_response(omega); }
    double lowerFrequency() const override { return 20.0; }
    double upperFrequency() const override { return 20000.0; }

private:
    std::function<std::complex<double>(double)> m_response;
};

FunctionTarget flatTarget(double level)
{
    return FunctionTarget([level](double) { return std::complex<double>(level, 0.0); });
}

// A sampled response on the 48 kHz standard grid.
std::vector<std::complex<float>>
sampled(const std::function<std::complex<double>(double)> &response)
{
    std::vector<std::complex<float>> values(grid48k.n);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = std::complex<float>(response(double(k) * grid48k.omegaStep));
    return values;
}

// A measurement whose magnitude is `low` below `edgeHz` and `high` above.
std::vector<std::complex<float>> stepMeasurement(double edgeHz, float low, float high)
{
    return sampled([=](double omega) { return omega < omegaOf(edgeHz) ? low : high; });
}

// Group delay of a response around a bin, seconds, from the phase over five bins.
double delayAround(const std::function<std::complex<double>(double)> &response, double frequencyHz)
{
    const double k = std::round(frequencyHz / (grid48k.omegaStep / (2.0 * pi)));
    const double w1 = k * grid48k.omegaStep;
    const double w2 = (k + 5.0) * grid48k.omegaStep;
    return -std::arg(response(w2) / response(w1)) / (w2 - w1);
}

bool sameWindow(const std::vector<float> &actual, const arma::fvec &expected)
{
    return actual.size() == expected.n_elem
           && std::equal(actual.begin(), actual.end(), expected.begin());
}

} // namespace

TEST(CrossoverConfig, comparesEveryFieldAndTheWindow)
{
    CrossoverConfig a;
    a.irWindow = arma::fvec(8, arma::fill::ones);
    CrossoverConfig b = a;
    EXPECT_EQ(a, b);
    b.irWindow(3) = 0.5f;
    EXPECT_FALSE(a == b);
    // Windows of different lengths differ; Armadillo would refuse to compare them.
    b.irWindow = arma::fvec(9, arma::fill::ones);
    EXPECT_FALSE(a == b);
    b = a;
    b.lowPassOnly = true;
    EXPECT_FALSE(a == b);
}

TEST(CrossoverDesign, windowBuilderPlacesTapersAroundThePeak)
{
    struct Case
    {
        const char *name;
        bool windowing;
        arma::fvec custom;
        double peak;
        arma::fvec expected;
    };
    const arma::fvec custom = taperedWindow(300, WindowType::Planck, 0.2f, WindowType::Tukey, 0.7f);
    const Case cases[] = {
        {"off", false, {}, 240.0, arma::fvec(1024, arma::fill::ones)},
        {"off ignores custom", false, custom, 240.0, arma::fvec(1024, arma::fill::ones)},
        {"custom", true, custom, 240.0, custom},
        {"5 ms at 48 kHz", true, {}, 240.0, asymTukey(1024, 0.5f * 240 / 1024, 0.5f * 784 / 1024)},
        {"peak past the end", true, {}, 5000.0, asymTukey(1024, 0.5f, 0.0f)},
        {"peak before the start", true, {}, -30.0, asymTukey(1024, 0.0f, 0.5f)},
        {"no peak",
         true,
         {},
         std::numeric_limits<double>::quiet_NaN(),
         asymTukey(1024, 0.0f, 0.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossoverConfig config;
        config.taps = 1024;
        config.irWindowing = c.windowing;
        config.irWindow = c.custom;
        const FirFilter::WindowBuilder builder
            = FirFilter::WindowBuilder::fromCrossoverConfig(config, c.peak);
        const arma::fvec window = builder.compute();
        ASSERT_EQ(window.n_elem, c.expected.n_elem);
        EXPECT_TRUE(arma::all(window == c.expected));
    }
    FirFilter::WindowBuilder none;
    none.taps = 0;
    EXPECT_THROW(none.compute(), std::invalid_argument);
}

TEST(CrossoverDesign, flatTargetGivesScaledUnitImpulse)
{
    // 94 dB SPL is 10^(94/20) * 20 uPa.
    const double at94 = std::pow(10.0, 94.0 / 20.0) * 2e-5;
    struct Case
    {
        const char *name;
        std::vector<std::complex<float>> measurement;
        EqualizeMeasurement mode;
        bool windowing;
        double targetLevel;
        double expected;
    };
    const std::vector<std::complex<float>> flat(grid48k.n, 1.0f);
    const Case cases[] = {
        {"no measurement, window off", {}, EqualizeMeasurement::FrAndPhase, false, 1.0, 1.0},
        {"no measurement, automatic", {}, EqualizeMeasurement::FrAndPhase, true, 1.0, 1.0},
        {"level undone", {}, EqualizeMeasurement::FrOnly, true, 0.5, 0.5},
        {"measurement ignored",
         stepMeasurement(500.0, 0.1f, 3.0f),
         EqualizeMeasurement::Off,
         true,
         1.0,
         1.0},
        {"flat measurement at 94 dB", flat, EqualizeMeasurement::FrAndPhase, true, 1.0, at94},
        {"flat magnitude at 94 dB", flat, EqualizeMeasurement::FrOnly, false, 2.0, 2.0 * at94},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossoverConfig config;
        config.taps = 512;
        config.targetSpl = 94.0;
        config.equalizeMeasurement = c.mode;
        config.irWindowing = c.windowing;
        const auto filter = FirFilter::buildCrossover(
            c.measurement, grid48k, config, flatTarget(c.targetLevel), grid48k);
        const std::vector<float> &coeffs = filter->getFirCoeffs();
        ASSERT_EQ(coeffs.size(), 512u);
        EXPECT_NEAR(coeffs[0], c.expected, 1e-6);
        for (std::size_t i = 1; i < coeffs.size(); ++i)
            ASSERT_NEAR(coeffs[i], 0.0f, 1e-6f) << i;
        EXPECT_EQ(filter->latency(), 0);
        EXPECT_TRUE(
            sameWindow(filter->getWindowCoeffs(),
                       c.windowing ? oneSidedTukey(512, 0.5f) : arma::fvec(512, arma::fill::ones)));
    }
}

TEST(CrossoverDesign, delayedDesignPeaksAtTheDelay)
{
    CrossoverConfig config;
    config.targetDelay = 0.005;
    config.taps = 1024;
    const auto filter = FirFilter::buildCrossover({}, grid48k, config, flatTarget(1.0), grid48k);
    const std::vector<float> &coeffs = filter->getFirCoeffs();
    EXPECT_NEAR(coeffs[240], 1.0f, 1e-5f);
    for (std::size_t i = 0; i < coeffs.size(); ++i) {
        if (i != 240) {
            ASSERT_NEAR(coeffs[i], 0.0f, 1e-5f) << i;
        }
    }
    EXPECT_EQ(filter->latency(), 0);
    EXPECT_TRUE(sameWindow(filter->getWindowCoeffs(),
                           asymTukey(1024, 0.5f * 240 / 1024, 0.5f * 784 / 1024)));
}

TEST(CrossoverDesign, linearPhasePairSumsFlat)
{
    // Zero-phase Linkwitz-Riley magnitudes at 1 kHz: |LP| + |HP| = 1.
    const auto lowPass = [](double omega) {
        const double x = std::pow(omega / omegaOf(1000.0), 4.0);
        return std::complex<double>(1.0 / (1.0 + x), 0.0);
    };
    const auto highPass = [&](double omega) { return 1.0 - lowPass(omega); };
    CrossoverConfig config;
    config.targetDelay = 0.005;
    config.taps = 1024;
    const auto low
        = FirFilter::buildCrossover({}, grid48k, config, FunctionTarget(lowPass), grid48k);
    const auto high
        = FirFilter::buildCrossover({}, grid48k, config, FunctionTarget(highPass), grid48k);

    double worst = 0.0;
    const std::vector<std::complex<float>> a = low->getVector();
    const std::vector<std::complex<float>> b = high->getVector();
    for (std::size_t k = 1; k < a.size(); ++k)
        worst = std::max(worst, std::abs(levelDb(std::complex<double>(a[k] + b[k]))));
    EXPECT_LT(worst, 0.01);

    struct Point
    {
        double frequencyHz;
        double lowDb; // -100 for a stop band
        double highDb;
    };
    const auto expectLevel = [](double actual, double expected) {
        if (expected <= -100.0) {
            EXPECT_LT(actual, -40.0);
        } else {
            EXPECT_NEAR(actual, expected, 0.2);
        }
    };
    for (const Point &p :
         {Point{200.0, 0.0, -100.0}, Point{1000.0, -6.02, -6.02}, Point{5000.0, -100.0, 0.0}}) {
        SCOPED_TRACE(p.frequencyHz);
        const double omega = omegaOf(p.frequencyHz);
        expectLevel(levelDb(low->valueAt(omega)), p.lowDb);
        expectLevel(levelDb(high->valueAt(omega)), p.highDb);
        // Both carry the same pure delay of 5 ms.
        EXPECT_NEAR(delayAround([&](double w) { return high->valueAt(w) + low->valueAt(w); },
                                p.frequencyHz),
                    0.005,
                    1e-6);
    }
}

TEST(CrossoverDesign, equalisesMeasurementToTargetLevelAndDelay)
{
    // A driver measured at 0.5 Pa (88 dB SPL) with a 60 Hz high pass, 1 ms late.
    const IirFilter driverHighPass(
        60.0, Filtertype::HighPass, Characteristic::Butterworth, 2, grid48k);
    const GainDelayPhaseFilter driverDelay(grid48k, 0.001, 0.5, 0.0);
    const auto driver
        = [&](double omega) { return driverHighPass.valueAt(omega) * driverDelay.valueAt(omega); };
    const std::vector<std::complex<float>> measurement = sampled(driver);
    // The band starts at 200 Hz: its group delay stays far below the target delay, so the
    // whole design is linear phase.
    const IirFilter bandHighPass(
        200.0, Filtertype::HighPass, Characteristic::LinkwitzRiley, 4, grid48k);
    const FunctionTarget target([&](double omega) { return bandHighPass.valueAt(omega); });
    // 94 dB SPL is 1.0024 Pa.
    const double splDb = 20.0 * std::log10(std::pow(10.0, 94.0 / 20.0) * 2e-5);

    // Equalising the magnitude only leaves the driver's own delay in the system.
    for (EqualizeMeasurement mode :
         {EqualizeMeasurement::FrAndPhase, EqualizeMeasurement::FrOnly}) {
        SCOPED_TRACE(int(mode));
        CrossoverConfig config;
        config.targetDelay = 0.010;
        config.taps = 4096;
        config.targetSpl = 94.0;
        config.equalizeMeasurement = mode;
        const auto filter
            = FirFilter::buildCrossover(measurement, grid48k, config, target, grid48k);
        const auto system = [&](double omega) { return filter->valueAt(omega) * driver(omega); };
        for (double f : {400.0, 1000.0, 5000.0, 15000.0}) {
            SCOPED_TRACE(f);
            EXPECT_NEAR(levelDb(system(omegaOf(f))),
                        levelDb(bandHighPass.valueAt(omegaOf(f))) + splDb,
                        0.3);
            const double ownDelay
                = mode == EqualizeMeasurement::FrOnly ? delayAround(driver, f) : 0.0;
            EXPECT_NEAR(delayAround(system, f), 0.010 + ownDelay, 5e-5);
        }
    }
}

TEST(CrossoverDesign, measurementCorrectionsAreLimited)
{
    struct Case
    {
        const char *name;
        std::vector<std::complex<float>> measurement;
        bool lowPassOnly;
        double frequencyHz;
        double boostDb; // relative to 1 kHz
    };
    const Case cases[] = {
        // The roll-off below 80 Hz is 20 dB down; the lowest way lifts it to 10 dB down.
        {"roll-off equalised", stepMeasurement(80.0, 0.1f, 1.0f), false, 40.0, 20.0},
        {"lowest way", stepMeasurement(80.0, 0.1f, 1.0f), true, 40.0, 10.0},
        // An 80 dB dip is filled by 40 dB only.
        {"deep dip", stepMeasurement(6000.0, 1.0f, 1e-4f), false, 12000.0, 40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossoverConfig config;
        config.taps = 16384;
        config.irWindowing = false;
        config.equalizeMeasurement = EqualizeMeasurement::FrOnly;
        config.lowPassOnly = c.lowPassOnly;
        const auto filter
            = FirFilter::buildCrossover(c.measurement, grid48k, config, flatTarget(1.0), grid48k);
        EXPECT_NEAR(levelDb(filter->valueAt(omegaOf(c.frequencyHz)))
                        - levelDb(filter->valueAt(omegaOf(1000.0))),
                    c.boostDb,
                    0.5);
    }
}

TEST(CrossoverDesign, customWindowIsUsedUnchanged)
{
    const arma::fvec custom = taperedWindow(512, WindowType::Planck, 0.2f, WindowType::Tukey, 0.6f);
    for (double delay : {-1.0, 0.0, 0.004}) {
        SCOPED_TRACE(delay);
        CrossoverConfig config;
        config.taps = 512;
        config.targetDelay = delay;
        config.irWindow = custom;
        const FunctionTarget target([](double omega) {
            return std::complex<double>(1.0 / (1.0 + omega / omegaOf(3000.0)), 0.0);
        });
        const auto filter = FirFilter::buildCrossover({}, grid48k, config, target, grid48k);
        EXPECT_TRUE(sameWindow(filter->getWindowCoeffs(), custom));
        ASSERT_EQ(filter->getFirCoeffs().size(), 512u);
        // The Planck taper reaches 0 at the first sample.
        EXPECT_EQ(filter->getFirCoeffs()[0], 0.0f);
        EXPECT_EQ(filter->latency(), 0);
    }
}

TEST(CrossoverDesign, optimizerRefinesWithinFixedEnds)
{
    const IirFilter driverHighPass(
        150.0, Filtertype::HighPass, Characteristic::Butterworth, 2, grid48k);
    const std::vector<std::complex<float>> measurement
        = sampled([&](double omega) { return driverHighPass.valueAt(omega); });
    const IirFilter targetLowPass(
        2000.0, Filtertype::LowPass, Characteristic::LinkwitzRiley, 4, grid48k);
    const FunctionTarget target([&](double omega) { return targetLowPass.valueAt(omega); });

    CrossoverConfig config;
    config.targetDelay = 0.004;
    config.taps = 512;
    // The measurement counts as pascals: 94 dB SPL keeps the level near 1.
    config.targetSpl = 94.0;
    const auto plain = FirFilter::buildCrossover(measurement, grid48k, config, target, grid48k);
    config.useOptimizer = true;
    const auto refined = FirFilter::buildCrossover(measurement, grid48k, config, target, grid48k);

    const std::vector<float> &a = plain->getFirCoeffs();
    const std::vector<float> &b = refined->getFirCoeffs();
    ASSERT_EQ(a.size(), b.size());
    // Every basis function vanishes at both ends.
    EXPECT_EQ(b.front(), a.front());
    EXPECT_EQ(b.back(), a.back());
    EXPECT_NE(a, b);
    EXPECT_EQ(refined->getWindowCoeffs(), plain->getWindowCoeffs());
    for (double f : {300.0, 1000.0}) {
        SCOPED_TRACE(f);
        const double omega = omegaOf(f);
        EXPECT_NEAR(levelDb(refined->valueAt(omega) * driverHighPass.valueAt(omega)),
                    levelDb(targetLowPass.valueAt(omega)),
                    1.0);
    }
}

TEST(CrossoverDesign, rejectsDesignsWithoutLevel)
{
    CrossoverConfig config;
    config.equalizeMeasurement = EqualizeMeasurement::FrOnly;
    const std::vector<std::complex<float>> silent(grid48k.n, 0.0f);
    EXPECT_THROW(FirFilter::buildCrossover(silent, grid48k, config, flatTarget(1.0), grid48k),
                 std::domain_error);
    EXPECT_THROW(FirFilter::buildCrossover({}, grid48k, config, flatTarget(0.0), grid48k),
                 std::domain_error);
    EXPECT_THROW(FirFilter::buildCrossover({}, grid48k, config, flatTarget(std::nan("")), grid48k),
                 std::domain_error);
    EXPECT_THROW(
        FirFilter::buildCrossover({}, grid48k, config, flatTarget(1.0), SamplingMetaData()),
        std::invalid_argument);
    config.taps = 0;
    EXPECT_THROW(FirFilter::buildCrossover({}, grid48k, config, flatTarget(1.0), grid48k),
                 std::invalid_argument);
}
