#include <base/dsp/autoeq/autoeqconfig.h>
#include <base/dsp/autoeq/targetresponse.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

using namespace Lzk;

namespace {

constexpr double pi = std::numbers::pi;
const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);

double omegaOf(double frequencyHz)
{
    return 2.0 * pi * frequencyHz;
}

// A target response of exactly 1: no crossovers, no tilt, no sections.
AutoEqConfig flatConfig()
{
    AutoEqConfig config;
    config.lowCutOffOrder = 0;
    config.highCutOffOrder = 0;
    return config;
}

// Magnitude of a digital Butterworth filter made by the pre-warped bilinear transform.
double butterworthMagnitude(double frequencyHz, double cornerHz, int order, bool highPass)
{
    const double k = std::tan(pi * frequencyHz / 48000.0);
    const double kc = std::tan(pi * cornerHz / 48000.0);
    const double ratio = highPass ? kc / k : k / kc;
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
}

} // namespace

TEST(TargetResponse, combinesCrossoversSectionsAndTilt)
{
    struct Case
    {
        const char *name;
        AutoEqConfig config;
        double frequencyHz;
        double magnitude;
    };
    AutoEqConfig crossovers; // Butterworth 4th order at 100 Hz and 20 kHz
    AutoEqConfig rising = flatConfig();
    rising.slopeDbOctave = 3.0;
    AutoEqConfig sections = flatConfig();
    sections.biquads
        = {{{1000.0, Eqtype::Bell, 2.0, 6.0}, true}, {{1000.0, Eqtype::Bell, 2.0, -12.0}, false}};
    const double bellPeak = std::pow(10.0, 6.0 / 20.0);

    const Case cases[] = {
        {"flat at 20 Hz", flatConfig(), 20.0, 1.0},
        {"flat at 15 kHz", flatConfig(), 15000.0, 1.0},
        {"high pass at 50 Hz",
         crossovers,
         50.0,
         butterworthMagnitude(50.0, 100.0, 4, true)
             * butterworthMagnitude(50.0, 20000.0, 4, false)},
        {"corner of the high pass",
         crossovers,
         100.0,
         butterworthMagnitude(100.0, 100.0, 4, true)
             * butterworthMagnitude(100.0, 20000.0, 4, false)},
        {"low pass at 22 kHz",
         crossovers,
         22000.0,
         butterworthMagnitude(22000.0, 100.0, 4, true)
             * butterworthMagnitude(22000.0, 20000.0, 4, false)},
        {"tilt is 0 dB at 1 kHz", rising, 1000.0, 1.0},
        {"tilt one octave up", rising, 2000.0, std::pow(10.0, 3.0 / 20.0)},
        {"tilt two octaves down", rising, 250.0, std::pow(10.0, -6.0 / 20.0)},
        {"active section only", sections, 1000.0, bellPeak},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TargetResponse target(c.config, grid48k);
        EXPECT_NEAR(target.absValueAt(omegaOf(c.frequencyHz)), c.magnitude, 1e-9 * c.magnitude);
        EXPECT_NEAR(
            std::abs(target.valueAt(omegaOf(c.frequencyHz))), c.magnitude, 1e-9 * c.magnitude);
    }
}

TEST(TargetResponse, nanAtZeroFrequencyBecomesZero)
{
    AutoEqConfig falling; // the high pass answers 0 at 0 Hz, the tilt infinity
    falling.slopeDbOctave = -3.0;
    const TargetResponse target(falling, grid48k);
    EXPECT_EQ(target.valueAt(0.0), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(target.absValueAt(0.0), 0.0);
}

TEST(AutoEqConfig, defaults)
{
    const AutoEqConfig config;
    EXPECT_EQ(config.lowCutOffFilterChar, 2);
    EXPECT_EQ(config.lowCutOffFreq, 100.0);
    EXPECT_EQ(config.lowCutOffOrder, 4);
    EXPECT_EQ(config.highCutOffFilterChar, 2);
    EXPECT_EQ(config.highCutOffFreq, 20000.0);
    EXPECT_EQ(config.highCutOffOrder, 4);
    EXPECT_EQ(config.slopeDbOctave, 0.0);
    EXPECT_EQ(config.logSmoothBWOctFraction, 3.0);
    EXPECT_EQ(config.maxBoost_dB, 20.0);
    EXPECT_EQ(config.nTaps, 1024);
    EXPECT_TRUE(config.biquads.empty());
}

TEST(AutoEqConfig, flatResponseAndTargetGiveUnitCurve)
{
    const arma::vec model
        = flatConfig().computeModelCurve(std::vector<float>(8193, 1.0f), grid48k, 48000.0);
    ASSERT_EQ(model.n_elem, 8193u);
    for (arma::uword i = 0; i < model.n_elem; ++i)
        ASSERT_EQ(model(i), 1.0) << i;
}

// A flat response at any level gives the target response itself, cuts as deep as they are.
TEST(AutoEqConfig, flatResponseGivesTargetMagnitude)
{
    const AutoEqConfig config;
    const arma::vec model
        = config.computeModelCurve(std::vector<float>(8193, 2.5f), grid48k, 48000.0);
    ASSERT_EQ(model.n_elem, 8193u);
    EXPECT_EQ(model(0), 0.0);
    const double binHz = 48000.0 / 16384.0;
    for (const arma::uword i : {3u, 34u, 341u, 3413u, 6827u, 8000u}) {
        SCOPED_TRACE(i);
        const double f = double(i) * binHz;
        const double expected
            = butterworthMagnitude(f, 100.0, 4, true) * butterworthMagnitude(f, 20000.0, 4, false);
        EXPECT_NEAR(model(i), expected, 1e-6 * expected);
    }
}

TEST(AutoEqConfig, boostsAreCappedAndCutsAreNot)
{
    // Level 1 in the reference band, a hole of zeros from 4.4 to 8.8 kHz and a plateau of 8 from
    // 11.7 to 23.4 kHz, each wider than the 2/3 octave the smoothing spans.
    std::vector<float> response(8193, 1.0f);
    for (std::size_t i = 1500; i < 3000; ++i)
        response[i] = 0.0f;
    for (std::size_t i = 4000; i < 8000; ++i)
        response[i] = 8.0f;
    const arma::vec model = flatConfig().computeModelCurve(response, grid48k, 48000.0);

    const double cap = 10.000000000000002;
    EXPECT_EQ(std::exp(20.0 * 0.1151292546497023), cap);
    EXPECT_EQ(model(2000), cap); // smoothed magnitude 0: full boost
    EXPECT_NEAR(model(5500), 1.0 / 8.0, 1e-12);
    EXPECT_DOUBLE_EQ(model(400), 1.0);
    EXPECT_LE(arma::max(model), cap);

    AutoEqConfig lowCap = flatConfig();
    lowCap.maxBoost_dB = 6.0;
    const arma::vec limited = lowCap.computeModelCurve(response, grid48k, 48000.0);
    EXPECT_DOUBLE_EQ(limited(2000), std::pow(10.0, 6.0 / 20.0));
    EXPECT_NEAR(limited(5500), 1.0 / 8.0, 1e-12);
}

// Where the target is 0 the curve is 0, unless the smoothed response is 0 as well.
TEST(AutoEqConfig, zeroTargetGivesZeroCurve)
{
    std::vector<float> response(8193, 1.0f);
    response[0] = 0.0f;
    response[1] = 0.0f;
    const arma::vec model = AutoEqConfig().computeModelCurve(response, grid48k, 48000.0);
    EXPECT_EQ(model(0), 10.000000000000002); // 0 / 0 * 0
    std::vector<float> ones(8193, 1.0f);
    EXPECT_EQ(AutoEqConfig().computeModelCurve(ones, grid48k, 48000.0)(0), 0.0);
}

TEST(AutoEqConfig, nonFiniteMagnitudesCountAsZero)
{
    std::vector<float> withBadValues(8193, 1.0f);
    std::vector<float> withZeros(8193, 1.0f);
    for (const std::size_t i : {300u, 301u, 2000u}) {
        withBadValues[i] = i == 301 ? std::numeric_limits<float>::infinity()
                                    : std::numeric_limits<float>::quiet_NaN();
        withZeros[i] = 0.0f;
    }
    const AutoEqConfig config;
    const arma::vec bad = config.computeModelCurve(withBadValues, grid48k, 48000.0);
    const arma::vec zero = config.computeModelCurve(withZeros, grid48k, 48000.0);
    ASSERT_EQ(bad.n_elem, zero.n_elem);
    EXPECT_TRUE(arma::approx_equal(bad, zero, "absdiff", 0.0));
    EXPECT_TRUE(bad.is_finite());
}

TEST(AutoEqConfig, outputSampleRateSetsTheLength)
{
    const std::vector<float> ones(8193, 1.0f);
    const arma::vec longer = flatConfig().computeModelCurve(ones, grid48k, 96000.0);
    ASSERT_EQ(longer.n_elem, 16385u);
    // Past the input the response is 0, so the curve asks for the full boost there.
    EXPECT_DOUBLE_EQ(longer(4000), 1.0);
    EXPECT_EQ(longer(16000), 10.000000000000002);
    EXPECT_EQ(flatConfig().computeModelCurve(ones, grid48k, 24000.0).n_elem, 4097u);
}

// The reference band 750-1500 Hz must have points and lie inside the curve, otherwise the level
// would be read outside it or divide by zero.
TEST(AutoEqConfig, referenceBandOutsideCurveThrows)
{
    struct Case
    {
        const char *name;
        std::size_t points;
        SamplingMetaData meta;
        double outputSampleRate;
        bool normalizedThrows; // it keeps the input's length
    };
    const Case cases[] = {
        {"511 points on the standard grid", 511, grid48k, 48000.0, true},
        {"empty", 0, grid48k, 48000.0, true},
        {"cut to 1 kHz", 8193, grid48k, 2000.0, false},
        {"band narrower than a bin", 9, SamplingMetaData(48000.0, 9), 48000.0, true},
        {"grid not known", 8193, SamplingMetaData(), 48000.0, true},
        {"output rate not a number",
         8193,
         grid48k,
         std::numeric_limits<double>::quiet_NaN(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> response(c.points, 1.0f);
        EXPECT_THROW(AutoEqConfig().computeModelCurve(response, c.meta, c.outputSampleRate),
                     std::out_of_range);
        if (c.normalizedThrows)
            EXPECT_THROW(normalized(response, c.meta), std::out_of_range);
        else
            EXPECT_NO_THROW(normalized(response, c.meta));
    }
    EXPECT_NO_THROW(
        AutoEqConfig().computeModelCurve(std::vector<float>(512, 1.0f), grid48k, 48000.0));
}

TEST(AutoEqConfig, normalizedKeepsSignsAndDividesByBandLevel)
{
    std::vector<float> response(512, 0.0f);
    // Band points 256..511: half at +4, half at -2, so the mean absolute value is 3.
    for (std::size_t i = 256; i < 512; ++i)
        response[i] = i < 384 ? 4.0f : -2.0f;
    response[10] = -6.0f;
    response[100] = 1.5f;
    const std::vector<double> result = normalized(response, grid48k);
    ASSERT_EQ(result.size(), 512u);
    EXPECT_DOUBLE_EQ(result[10], -2.0);
    EXPECT_DOUBLE_EQ(result[100], 0.5);
    EXPECT_DOUBLE_EQ(result[300], 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(result[500], -2.0 / 3.0);
    EXPECT_EQ(result[0], 0.0);
}
