#include <base/dsp/filters/plottable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

using namespace Lzk;

namespace {

const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);
constexpr double floorDb = -3076.52656; // 10*log10 of the smallest normal double

} // namespace

TEST(Plottable, levelsOfPressureAndGain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<std::complex<double>> values{
        {1.0, 0.0}, {0.0, 0.0}, {0.0, -2.0}, {nan, 1.0}, {inf, nan}};
    const QList<double> freqs{100, 200, 300, 400, 500};

    const Plottable spl = prepareIrregularCurveForPlotting({values, freqs});
    const Plottable gain = splitEqCurveForPlotting({values, freqs});
    EXPECT_NEAR(spl.ampls[0], 93.9794, 1e-4);
    EXPECT_NEAR(gain.ampls[0], 0.0, 1e-12);
    EXPECT_NEAR(spl.ampls[1], floorDb, 1e-4);
    EXPECT_NEAR(gain.ampls[1], floorDb, 1e-4);
    EXPECT_NEAR(gain.ampls[2], 20.0 * std::log10(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(gain.phases[2], -90.0);
    EXPECT_DOUBLE_EQ(gain.phases[0], 0.0);
    EXPECT_NEAR(gain.ampls[3], floorDb, 1e-4); // NaN power
    EXPECT_EQ(gain.ampls[4], inf);             // an infinite part wins over a NaN one
    EXPECT_EQ(spl.freqs, freqs);
    EXPECT_EQ(spl.ampls.size(), 5);
    EXPECT_EQ(spl.phases.size(), 5);

    const QList<std::complex<float>> regular{{1.0f, 0.0f}, {0.0f, 0.0f}};
    const Plottable fromGrid
        = prepareComplexCurveForPlotting({regular, SamplingMetaData(48000.0, 3)});
    EXPECT_NEAR(fromGrid.ampls[0], 93.9794, 1e-4);
    EXPECT_NEAR(fromGrid.ampls[1], floorDb, 1e-4);
}

TEST(Plottable, regularGridFrequenciesAndShortCurves)
{
    const QList<std::complex<float>> values(100, {0.5f, 0.5f});
    const Plottable p = prepareComplexCurveForPlotting({values, grid48k});
    ASSERT_EQ(p.freqs.size(), 8193);
    EXPECT_DOUBLE_EQ(p.freqs[0], 0.029296875);
    EXPECT_DOUBLE_EQ(p.freqs[1], 2.9296875);
    EXPECT_DOUBLE_EQ(p.freqs[2], 5.859375);
    EXPECT_DOUBLE_EQ(p.freqs[8192], 24000.0);
    // Points past the values stay 0.
    EXPECT_DOUBLE_EQ(p.phases[99], 45.0);
    EXPECT_EQ(p.ampls[100], 0.0);
    EXPECT_EQ(p.phases[8192], 0.0);

    const Plottable twoPoints = prepareComplexCurveForPlotting({{}, SamplingMetaData(48000.0, 2)});
    EXPECT_EQ(twoPoints.freqs, (QList<double>{240.0, 24000.0}));
    EXPECT_TRUE(prepareComplexCurveForPlotting({{}, SamplingMetaData(48000.0, 0)}).freqs.isEmpty());
}

TEST(Plottable, moreValuesThanFrequenciesAreRefused)
{
    EXPECT_THROW(prepareComplexCurveForPlotting(
                     {QList<std::complex<float>>(4), SamplingMetaData(48000.0, 3)}),
                 std::invalid_argument);
    EXPECT_THROW(splitEqCurveForPlotting({QList<std::complex<double>>(3), QList<double>{1, 2}}),
                 std::invalid_argument);
}

TEST(Plottable, offsetIsTakenOutOfThePhase)
{
    // Grid with a 250 Hz step: point 1 lies at 250 Hz.
    const QList<std::complex<float>> values{{1.0f, 0.0f},
                                            {float(std::cos(170.0 * std::numbers::pi / 180.0)),
                                             float(std::sin(170.0 * std::numbers::pi / 180.0))},
                                            {0.0f, 1.0f}};
    const SamplingMetaData noOffset(1000.0, 3);
    ASSERT_DOUBLE_EQ(noOffset.omegaStep / (2 * std::numbers::pi), 250.0);
    const Plottable raw = prepareComplexCurveForPlotting({values, noOffset});
    EXPECT_NEAR(raw.phases[1], 170.0, 1e-4);

    const Plottable shifted
        = prepareComplexCurveForPlotting({values, SamplingMetaData(1000.0, 3, 1.0)});
    EXPECT_NEAR(shifted.phases[1], -100.0, 1e-4);
    EXPECT_NEAR(shifted.phases[2], -90.0, 1e-4); // 90 + 180 wraps to -90
    EXPECT_NEAR(shifted.phases[0], 0.0, 1e-12);

    struct Case
    {
        double offsetMs, hz, phase, expected;
    };
    const Case cases[] = {
        {1.0, 250.0, 0.0, 90.0},
        {1.0, 250.0, 170.0, -100.0},
        {1.0, 500.0, 0.0, -180.0},
        {-1.0, 250.0, 0.0, -90.0},
        {-2.5, 1000.0, 10.0, -170.0},
        {-1.0, 250.0, -100.0, 170.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offsetMs) + " at " + std::to_string(c.hz));
        EXPECT_NEAR(subtractTemporalOffset(c.offsetMs)(c.hz, c.phase), c.expected, 1e-9);
    }
    // A negative offset still lands in [-180, 180).
    const auto correct = subtractTemporalOffset(-3.7);
    for (double hz = 0.0; hz < 20000.0; hz += 13.7) {
        const double phase = correct(hz, 179.9);
        EXPECT_GE(phase, -180.0);
        EXPECT_LT(phase, 180.0);
    }
    // Just below -180 the remainder is a tiny negative number; adding 360 must not give 180.
    const double justBelow = subtractTemporalOffset(0.0)(0.0, std::nextafter(-180.0, -200.0));
    EXPECT_GE(justBelow, -180.0);
    EXPECT_LT(justBelow, 180.0);
}

TEST(Plottable, groupDelayOfAPureDelay)
{
    Plottable p;
    for (int i = 0; i < 12; ++i) {
        const double hz = 100.0 * i;
        p.freqs.append(hz);
        p.ampls.append(0.0);
        p.phases.append(subtractTemporalOffset(0.0)(hz, -36.0 * i)); // wrapped, as measured
    }
    const auto [delays, freqs] = p.groupDelay();
    ASSERT_EQ(delays.size(), 11);
    ASSERT_EQ(freqs.size(), 11);
    for (qsizetype i = 0; i < delays.size(); ++i) {
        EXPECT_NEAR(delays[i], 1.0, 1e-9) << "step " << i;
        EXPECT_DOUBLE_EQ(freqs[i], 100.0 * double(i) + 50.0);
    }
}

TEST(Plottable, groupDelayUnwrapsLargeSteps)
{
    struct Case
    {
        double step, delayMs;
    };
    // 1 Hz apart: the delay in ms is -1000 * step / 360.
    for (const Case &c : {Case{100.0, 260.0 / 0.36},
                          Case{-280.0, -80.0 / 0.36},
                          Case{90.0, -90.0 / 0.36},
                          Case{-270.0, 270.0 / 0.36}}) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        Plottable p;
        p.freqs = {10.0, 11.0};
        p.ampls = {0.0, 0.0};
        p.phases = {0.0, c.step};
        EXPECT_NEAR(p.groupDelay().first.at(0), c.delayMs, 1e-9);
    }
    Plottable single;
    single.freqs = {10.0};
    single.phases = {0.0};
    single.ampls = {0.0};
    EXPECT_TRUE(single.groupDelay().first.isEmpty());
    EXPECT_TRUE(single.groupDelay().second.isEmpty());
    EXPECT_TRUE(Plottable().groupDelay().first.isEmpty());
}
