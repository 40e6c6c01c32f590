#include "dsppresetdescription.h"

#include <base/presetdsp/curveutils.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace Lzk;

namespace {

// sign · e^(-jωτ) for a delay of delaySamples on the grid.
SampledCurve delayCurve(const SamplingMetaData &grid, double delaySamples, float sign = 1.0f)
{
    QList<std::complex<float>> values;
    for (std::uint64_t i = 0; i < grid.n; ++i) {
        const double angle = -double(i) * grid.omegaStep * delaySamples / grid.f;
        values.append(sign * std::complex<float>(float(std::cos(angle)), float(std::sin(angle))));
    }
    return {values, grid};
}

SampledCurve constantCurve(const SamplingMetaData &grid, std::complex<float> value)
{
    return {QList<std::complex<float>>(qsizetype(grid.n), value), grid};
}

} // namespace

TEST(CurveUtils, impulseCentreAndStartOfDelays)
{
    const SamplingMetaData grid = SamplingMetaData::standard(48000.0);
    EXPECT_NEAR(impulseCentreFromComplexCurve_ms(constantCurve(grid, 1.0f)), 0.0, 1e-9);
    EXPECT_NEAR(impulseCentreFromComplexCurve_ms(delayCurve(grid, 48.0)), 1.0, 1e-4);
    EXPECT_NEAR(impulseStartFromComplexCurve_ms(delayCurve(grid, 48.0)), 1.0, 1e-12);
    // At 96 kHz the same 48 samples are half a millisecond.
    EXPECT_NEAR(
        impulseCentreFromComplexCurve_ms(delayCurve(SamplingMetaData::standard(96000.0), 48.0)),
        0.5,
        1e-4);
    EXPECT_THROW(impulseStartFromComplexCurve_ms(constantCurve(SamplingMetaData(48000.0, 1), 1.0f)),
                 std::logic_error);
}

TEST(CurveUtils, impulseResponseOfDelayIsShiftedUnitImpulse)
{
    const SamplingMetaData grid(48000.0, 33, 1.5);
    const auto [samples, meta] = impulseResponse(delayCurve(grid, 5.0, -1.0f));
    ASSERT_EQ(samples.size(), 64);
    EXPECT_EQ(meta, grid);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(samples.at(i), i == 5 ? -1.0f : 0.0f, 1e-6f);
    }
}

TEST(CurveUtils, normalizationFactorIsReciprocalOfMeanMagnitude)
{
    const SamplingMetaData grid = SamplingMetaData::standard(48000.0);
    EXPECT_NEAR(normalizationFactor(constantCurve(grid, {0.0f, 2.0f})), 0.5, 1e-6);
    EXPECT_NEAR(normalizationFactor(delayCurve(grid, 17.0, 4.0f)), 0.25, 1e-6);
}

TEST(CurveUtils, normalizationFactorRefusesCurveWithoutUsableRange)
{
    // The quotient would be 0/0; a NaN factor would silently wipe the normalised curve.
    EXPECT_THROW(normalizationFactor(constantCurve(SamplingMetaData::standard(48000.0), 0.0f)),
                 std::domain_error);
    EXPECT_THROW(normalizationFactor({{}, SamplingMetaData::standard(48000.0)}), std::domain_error);
}

TEST(CurveUtils, resampleCurvePicksPointsOnIntegerRatioAndInterpolatesOtherwise)
{
    const SamplingMetaData source(48000.0, 17, 0.0); // 3000 Hz steps in ω/π
    SampledCurve curve{{}, source};
    for (int i = 0; i < 17; ++i)
        curve.first.append(std::polar(float(i + 1), 0.1f * float(i)));

    SampledCurve doubled = curve;
    resampleCurve(doubled, SamplingMetaData(48000.0, 9, 7.0));
    ASSERT_EQ(doubled.first.size(), 9);
    EXPECT_EQ(doubled.second, SamplingMetaData(48000.0, 9, 0.0));
    for (int j = 0; j < 9; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(doubled.first.at(j), curve.first.at(2 * j));
    }

    // A step of 1.5 source steps: odd points lie halfway between two source points.
    SampledCurve stretched = curve;
    stretched.second.offset_ms = 0.0;
    resampleCurve(stretched, SamplingMetaData(36000.0, 9));
    ASSERT_EQ(stretched.first.size(), 9);
    EXPECT_DOUBLE_EQ(stretched.second.f, 36000.0);
    EXPECT_EQ(stretched.second.n, 9u);
    EXPECT_NEAR(std::abs(stretched.first.at(2) - curve.first.at(3)), 0.0f, 1e-5f);
    // Log-magnitude and phase interpolation between points 1 and 2 (magnitudes 2 and 3).
    EXPECT_NEAR(std::abs(stretched.first.at(1)), std::sqrt(6.0f), 1e-5f);
    EXPECT_NEAR(std::arg(stretched.first.at(1)), 0.15f, 1e-5f);
}

TEST(CurveUtils, removeOffsetMovesImpulseToStart)
{
    const SamplingMetaData grid = SamplingMetaData::standard(48000.0);
    SampledCurve curve = delayCurve(grid, 48.0);
    removeOffset(curve, 0.001);
    EXPECT_EQ(curve.second, grid);
    ASSERT_EQ(curve.first.size(), 8193);
    for (qsizetype i = 0; i < curve.first.size(); i += 512) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curve.first.at(i).real(), 1.0f, 1e-4f);
        EXPECT_NEAR(curve.first.at(i).imag(), 0.0f, 1e-4f);
    }

    // Shifting past the end leaves nothing.
    SampledCurve small = delayCurve(SamplingMetaData(48000.0, 17), 3.0);
    removeOffset(small, 1.0);
    for (const std::complex<float> &v : std::as_const(small.first))
        EXPECT_EQ(v, std::complex<float>(0.0f, 0.0f));

    EXPECT_THROW(removeOffset(small, -0.001), std::invalid_argument);
    EXPECT_THROW(removeOffset(small, std::nan("")), std::invalid_argument);
}

TEST(CurveUtils, delayAndPhaseOfInvertedDelay)
{
    const SamplingMetaData grid = SamplingMetaData::standard(48000.0);
    const auto [delay, phase]
        = delayAndPhaseInRange(delayCurve(grid, 96.0, -1.0f), {1000.0, 10000.0});
    EXPECT_NEAR(delay, 0.002, 1e-9);
    EXPECT_NEAR(std::abs(phase), std::numbers::pi, 1e-4);

    // The curve's own time offset is taken out before the fit.
    SampledCurve withOffset = delayCurve(grid, 96.0);
    withOffset.second.offset_ms = 1.5;
    const auto [rest, restPhase] = delayAndPhaseInRange(withOffset, {1000.0, 10000.0});
    EXPECT_NEAR(rest, 0.0005, 1e-8);
    EXPECT_NEAR(restPhase, 0.0, 1e-4);
}

TEST(CurveUtils, delayAndPhaseRefusesRangeWithoutPoints)
{
    const SampledCurve curve = delayCurve(SamplingMetaData::standard(48000.0), 10.0);
    EXPECT_THROW(delayAndPhaseInRange(curve, {30000.0, 40000.0}), std::out_of_range);
    EXPECT_THROW(delayAndPhaseInRange(curve, {10000.0, 1000.0}), std::out_of_range);
    EXPECT_THROW(delayAndPhaseInRange(curve, {-100.0, -10.0}), std::out_of_range);
}

TEST(CurveUtils, freqRangeForCrossoverWidensCornersByOrder)
{
    const auto description = makeDspPresetDescription();
    DPreset preset(description.get());
    TreeItem *device = preset.deviceItem();
    device->resizeChildArray(QStringLiteral("output"), 2);
    const struct
    {
        int output;
        int index;
        double frequencyHz;
    } corners[] = {{0, 1, 1000.0}, {1, 0, 1000.0}, {0, 0, 50.0}, {1, 1, 20000.0}};
    for (TreeItem *output : device->childrenByXmlTag(u"output"))
        addCrossoverFirSettings(output->createChild(u"crossover-fir"));
    for (const auto &corner : corners)
        device->child(u"output", corner.output)
            ->child(u"crossover-fir", 0)
            ->child(u"frequency", corner.index)
            ->setData(corner.frequencyHz);
    device->child(u"output", 0)->child(u"crossover-fir", 0)->child(u"order", 1)->setData(4);

    const TIAddr lower{"device", "output", 0};
    const TIAddr upper{"device", "output", 1};
    const auto [from, to] = freqRangeForCrossover(&preset, lower, upper);
    EXPECT_NEAR(from, 840.8964152537145, 1e-9);
    EXPECT_NEAR(to, 1189.2071150027210, 1e-9);

    // Corners the other way round still give the band between them.
    device->child(u"output", 1)->child(u"crossover-fir", 0)->child(u"frequency", 0)->setData(800.0);
    const auto [from2, to2] = freqRangeForCrossover(&preset, lower, upper);
    EXPECT_NEAR(from2, 800.0 / std::pow(2.0, 0.25), 1e-9);
    EXPECT_NEAR(to2, 1000.0 * std::pow(2.0, 0.25), 1e-9);

    EXPECT_THROW(freqRangeForCrossover(&preset, lower, TIAddr{"device", "output", 3}),
                 ChildNotFoundError);
}

TEST(CurveUtils, makeLogSpacedVector)
{
    const QList<double> three = makeLogSpacedVector(3, 20.0, 20000.0);
    ASSERT_EQ(three.size(), 3);
    EXPECT_DOUBLE_EQ(three.at(0), 20.0);
    EXPECT_NEAR(three.at(1), 632.4555320336759, 1e-9);
    EXPECT_NEAR(three.at(2), 20000.0, 1e-9);
    const QList<double> many = makeLogSpacedVector(100, 20.0, 20000.0);
    for (qsizetype i = 1; i < many.size(); ++i)
        EXPECT_NEAR(many.at(i) / many.at(i - 1), std::pow(1000.0, 1.0 / 99.0), 1e-12);
    EXPECT_EQ(makeLogSpacedVector(1, 20.0, 20000.0), QList<double>{20.0});
    EXPECT_TRUE(makeLogSpacedVector(0, 20.0, 20000.0).isEmpty());
}
