#include <base/dsp/filters/affinetransformation.h>
#include <base/dsp/filters/filter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

using namespace Lzk;

namespace {

const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);

} // namespace

TEST(SamplingMetaData, defaultAndStandardGrids)
{
    const SamplingMetaData unknown;
    EXPECT_EQ(unknown.f, -1.0);
    EXPECT_EQ(unknown.n, 8193u);
    EXPECT_DOUBLE_EQ(unknown.omegaStep, -std::numbers::pi / 8192.0);
    EXPECT_DOUBLE_EQ(grid48k.omegaStep, 48000.0 * std::numbers::pi / 8192.0);
    EXPECT_EQ(grid48k.toString(), "SamplingMetaData(f=48000, n=8193)");
}

TEST(SamplingMetaData, offsetAppearsInTextOnlyAboveFiveMicroseconds)
{
    EXPECT_EQ(SamplingMetaData(48000.0, 8193, 0.004).toString(), "SamplingMetaData(f=48000, n=8193)");
    EXPECT_EQ(SamplingMetaData(48000.0, 8193, 0.006).toString(),
              "SamplingMetaData(f=48000, n=8193, offset_ms=0.006)");
}

// Error messages print the grids of broken files; a rate outside int must print as itself.
TEST(SamplingMetaData, textOfRatesOutsideTheIntRange)
{
    struct Case
    {
        double f;
        const char *text;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "SamplingMetaData(f=nan, n=5)"},
        {std::numeric_limits<double>::infinity(), "SamplingMetaData(f=inf, n=5)"},
        {-std::numeric_limits<double>::infinity(), "SamplingMetaData(f=-inf, n=5)"},
        {1e12, "SamplingMetaData(f=1e+12, n=5)"},
        {-1.0, "SamplingMetaData(f=-1, n=5)"},
        {44100.0, "SamplingMetaData(f=44100, n=5)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SamplingMetaData(c.f, 5, 0.0).toString(), c.text);
    }
}

TEST(SamplingMetaData, removeThenApplyOffsetRestoresValues)
{
    const SamplingMetaData meta(48000.0, 17, 2.5);
    std::vector<std::complex<float>> values;
    for (int i = 0; i < 17; ++i)
        values.emplace_back(float(i), float(-i) * 0.5f);
    auto shifted = values;
    meta.removeOffset(shifted);
    EXPECT_NE(shifted[3], values[3]);
    meta.applyOffset(shifted);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(shifted[i].real(), values[i].real(), 1e-4f * (1 + std::abs(values[i].real())));
        EXPECT_NEAR(shifted[i].imag(), values[i].imag(), 1e-4f * (1 + std::abs(values[i].imag())));
    }
    std::vector<std::complex<float>> empty;
    meta.removeOffset(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(SamplingMetaData, withOffsetRecomputesGrid)
{
    SamplingMetaData meta = grid48k;
    meta.omegaStep = 1.0; // stale value must not survive
    const SamplingMetaData shifted = withOffset(DelayTime{0.0025}, meta);
    EXPECT_DOUBLE_EQ(shifted.offset_ms, 2.5);
    EXPECT_DOUBLE_EQ(shifted.omegaStep, 48000.0 * std::numbers::pi / 8192.0);
    EXPECT_EQ(shifted.n, 8193u);
}

TEST(Filter, serialOfBypassAndGainDelay)
{
    SerialFilter serial(grid48k);
    serial.filters.push_back(std::make_shared<BypassFilter>(grid48k));
    serial.filters.push_back(std::make_shared<GainDelayPhaseFilter>(grid48k, 0.001, 2.0, 0.0));
    for (double omega : {0.0, 100.0, 6283.0, 150000.0}) {
        const std::complex<double> expected = std::polar(2.0, -omega * 0.001);
        const std::complex<double> got = serial.valueAt(omega);
        EXPECT_NEAR(got.real(), expected.real(), 1e-12);
        EXPECT_NEAR(got.imag(), expected.imag(), 1e-12);
    }
    EXPECT_DOUBLE_EQ(serial.delayIntroduced(), 0.001);
    EXPECT_EQ(SerialFilter(grid48k).valueAt(5.0), std::complex<double>(1.0, 0.0));
}

TEST(Filter, parallelSumsAndReportsCommonDelay)
{
    ParallelFilter parallel(grid48k);
    EXPECT_EQ(parallel.delayIntroduced(), std::numeric_limits<double>::max());
    parallel.filters.push_back(std::make_shared<BypassFilter>(grid48k));
    parallel.filters.push_back(std::make_shared<BypassFilter>(grid48k));
    EXPECT_EQ(parallel.valueAt(123.0), std::complex<double>(2.0, 0.0));
    EXPECT_EQ(parallel.delayIntroduced(), 0.0);
}

TEST(Filter, gainDelayPhaseEdgeCases)
{
    const GainDelayPhaseFilter negative(grid48k, 0.0, -1.0, 0.0);
    const std::complex<double> v = negative.valueAt(1.0);
    EXPECT_TRUE(std::isnan(v.real()));
    EXPECT_TRUE(std::isnan(v.imag()));

    const double inf = std::numeric_limits<double>::infinity();
    const std::complex<double> infAngle = polarChecked(inf, inf);
    EXPECT_EQ(infAngle.real(), inf);
    EXPECT_TRUE(std::isnan(infAngle.imag()));
    EXPECT_TRUE(std::isnan(polarChecked(1.0, inf).real()));
    // inf * cos(pi/2) is NaN in one part: replaced by 0.
    EXPECT_EQ(polarChecked(inf, 0.0), std::complex<double>(inf, 0.0));

    const GainDelayPhaseFilter inverted(grid48k, 0.0, 1.0, std::numbers::pi);
    EXPECT_NEAR(inverted.valueAt(0.0).real(), -1.0, 1e-15);
}

TEST(Filter, getVectorEvaluatesGrid)
{
    const GainDelayPhaseFilter f(SamplingMetaData(48000.0, 5), 0.0001, 0.5, 0.0);
    const auto values = f.getVector();
    ASSERT_EQ(values.size(), 5u);
    const double step = std::numbers::pi * 48000.0 / 4.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto expected = std::polar(0.5, -double(i) * step * 0.0001);
        EXPECT_FLOAT_EQ(values[i].real(), float(expected.real()));
        EXPECT_FLOAT_EQ(values[i].imag(), float(expected.imag()));
    }
    EXPECT_TRUE(BypassFilter(SamplingMetaData(48000.0, 0)).getVector().empty());
}

TEST(Filter, measuredFilterLooksUpNearestPointAndChecksRange)
{
    std::vector<std::complex<float>> values(8193);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = {float(i), 0.0f};
    const MeasuredFilter measured(values, grid48k);
    const double top = std::numbers::pi * 48000.0;
    EXPECT_EQ(measured.valueAt(top).real(), 8192.0);
    EXPECT_EQ(measured.valueAt(2.4 * grid48k.omegaStep).real(), 2.0);
    EXPECT_EQ(measured.valueAt(2.5 * grid48k.omegaStep).real(), 3.0);
    EXPECT_EQ(measured.valueAt(-0.49 * grid48k.omegaStep).real(), 0.0);
    EXPECT_THROW(measured.valueAt(top + grid48k.omegaStep), std::out_of_range);
    EXPECT_THROW(measured.valueAt(-0.5 * grid48k.omegaStep), std::out_of_range);
    EXPECT_THROW(measured.valueAt(std::nan("")), std::out_of_range);
    EXPECT_EQ(measured.getVector().size(), 8193u);
    EXPECT_EQ(measured.delayIntroduced(), 0.0);
}

TEST(AffineTransformation, rotatesThenTranslates)
{
    const double halfPi = std::numbers::pi / 2;
    struct Case
    {
        double a, b, c;
        bool mirror;
        Point in, out;
    };
    const Case cases[] = {
        {0, 0, 0, false, {1, 2, 3}, {1, 2, 3}},
        {0, halfPi, 0, false, {1, 0, 0}, {0, 1, 0}},   // about z
        {halfPi, 0, 0, false, {0, 0, 1}, {1, 0, 0}},   // about y
        {0, 0, halfPi, false, {0, 1, 0}, {0, 0, 1}},   // about x
        {0, 0, 0, true, {1, 2, 3}, {1, 2, -3}},
    };
    for (const Case &c : cases) {
        const AffineTransformation t(c.a, c.b, c.c, {10, 20, 30}, c.mirror);
        const Point p = t.apply(c.in);
        EXPECT_NEAR(p.x, c.out.x + 10, 1e-12);
        EXPECT_NEAR(p.y, c.out.y + 20, 1e-12);
        EXPECT_NEAR(p.z, c.out.z + 30, 1e-12);
    }
}
