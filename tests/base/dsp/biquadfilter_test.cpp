#include <base/dsp/filters/biquadfilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tests/support/exceptionmessage.h>

using namespace Lzk;

namespace {

const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);
constexpr double nyquistOmega = std::numbers::pi * 48000.0;

BiquadCoeffs coeffsOf(Eqtype type, double q, double gain, double freq = 1000.0)
{
    return BiquadFilter(freq, type, q, gain, grid48k, BiquadFilter::DefaultCoeffs).coeffs();
}

double magnitudeDb(const BiquadFilter &f, double omega)
{
    return 20.0 * std::log10(std::abs(f.valueAt(omega)));
}

} // namespace

TEST(BiquadFilter, publishedCoefficientsAt48k)
{
    const BiquadCoeffs lp6 = coeffsOf(Eqtype::LowPass6, 0.7, 0.0);
    EXPECT_NEAR(lp6.b0, 0.0615118, 5e-8);
    EXPECT_NEAR(lp6.b1, 0.0615118, 5e-8);
    EXPECT_NEAR(lp6.a1, -0.8769765, 5e-8);
    EXPECT_EQ(lp6.a2, 0.0);
    EXPECT_EQ(lp6.b2, 0.0);

    const BiquadCoeffs lp12 = coeffsOf(Eqtype::LowPass12, 0.7, 0.0);
    EXPECT_NEAR(lp12.a1, -1.8137851, 5e-8);
    EXPECT_NEAR(lp12.a2, 0.8294362, 5e-8);
    EXPECT_NEAR(lp12.b0, 0.0039128, 5e-8);
    EXPECT_NEAR(lp12.b1, 0.0078255, 5e-8);
    EXPECT_NEAR(lp12.b2, 0.0039128, 5e-8);

    const BiquadCoeffs bell = coeffsOf(Eqtype::Bell, 0.7, 6.0);
    EXPECT_NEAR(bell.a1, -1.8134533, 5e-8);
    EXPECT_NEAR(bell.b1, -1.8134533, 5e-8);
    EXPECT_NEAR(bell.a2, 0.8291015, 5e-8);
    EXPECT_NEAR(bell.b0, 1.0850444, 5e-8);
    EXPECT_NEAR(bell.b2, 0.7440571, 5e-8);
}

TEST(BiquadFilter, cutBellIsTheReciprocalOfTheBoost)
{
    const BiquadFilter boost(1000.0, Eqtype::Bell, 0.7, 6.0, grid48k, BiquadFilter::DefaultCoeffs);
    const BiquadFilter cut(1000.0, Eqtype::Bell, 0.7, -6.0, grid48k, BiquadFilter::DefaultCoeffs);
    for (double omega : {0.0, 500.0, 2 * std::numbers::pi * 1000.0, 50000.0, nyquistOmega}) {
        SCOPED_TRACE("omega " + std::to_string(omega));
        const std::complex<double> product = boost.valueAt(omega) * cut.valueAt(omega);
        EXPECT_NEAR(product.real(), 1.0, 1e-12);
        EXPECT_NEAR(product.imag(), 0.0, 1e-12);
    }
}

TEST(BiquadFilter, nearZeroGainGivesTheFlatSection)
{
    for (Eqtype type : {Eqtype::Bell,
                        Eqtype::LowShelf6,
                        Eqtype::LowShelf12,
                        Eqtype::HighShelf6,
                        Eqtype::HighShelf12}) {
        SCOPED_TRACE("type " + std::to_string(int(type)));
        EXPECT_EQ(coeffsOf(type, 0.7, 0.005), (BiquadCoeffs{0.0, 0.0, 1.000000238, 0.0, 0.0}));
        EXPECT_EQ(coeffsOf(type, 0.7, -0.0099), (BiquadCoeffs{0.0, 0.0, 1.000000238, 0.0, 0.0}));
        EXPECT_NE(coeffsOf(type, 0.7, 0.01).b0, 1.000000238);
    }
    // Gain plays no part in filters and allpasses, so they keep their shape.
    EXPECT_NEAR(coeffsOf(Eqtype::LowPass6, 0.7, 0.005).b0, 0.0615118, 5e-8);
}

// Magnitudes the analog prototypes give at 0 Hz, at the corner and at Nyquist; the bilinear
// transform pre-warped at the corner keeps all three.
TEST(BiquadFilter, responsesMatchTheAnalogPrototypes)
{
    const double q = 0.7, gainDb = 9.0;
    const double v = std::pow(10.0, gainDb / 20.0);
    const double v2 = 20.0 * std::log10(v);
    const double halfPower = -10.0 * std::log10(2.0);
    const double minusInf = -HUGE_VAL;
    struct Case
    {
        Eqtype type;
        double gain;
        double dcDb, cornerDb, nyquistDb;
    };
    const double lsCorner = 10.0 * std::log10((1.0 + v * v) / 2.0);
    const Case cases[] = {
        {Eqtype::LowPass6, 0.0, 0.0, halfPower, minusInf},
        {Eqtype::LowPass12, 0.0, 0.0, 20.0 * std::log10(q), minusInf},
        {Eqtype::HighPass6, 0.0, minusInf, halfPower, 0.0},
        {Eqtype::HighPass12, 0.0, minusInf, 20.0 * std::log10(q), 0.0},
        {Eqtype::Bell, gainDb, 0.0, v2, 0.0},
        {Eqtype::Bell, -gainDb, 0.0, -v2, 0.0},
        {Eqtype::LowShelf6, gainDb, v2, lsCorner, 0.0},
        {Eqtype::LowShelf6, -gainDb, -v2, -lsCorner, 0.0},
        {Eqtype::HighShelf6, gainDb, 0.0, lsCorner, v2},
        {Eqtype::HighShelf6, -gainDb, 0.0, -lsCorner, -v2},
        {Eqtype::LowShelf12, gainDb, v2, NAN, 0.0},
        {Eqtype::LowShelf12, -gainDb, -v2, NAN, 0.0},
        {Eqtype::HighShelf12, gainDb, 0.0, NAN, v2},
        {Eqtype::HighShelf12, -gainDb, 0.0, NAN, -v2},
        {Eqtype::Allpass6, gainDb, 0.0, 0.0, 0.0},
        {Eqtype::Allpass12, gainDb, 0.0, 0.0, 0.0},
    };
    const double cornerOmega = 2.0 * std::numbers::pi * 1000.0;
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(int(c.type)) + " gain " + std::to_string(c.gain));
        const BiquadFilter f(1000.0, c.type, q, c.gain, grid48k, BiquadFilter::DefaultCoeffs);
        const auto expectLevel = [](double got, double expected) {
            if (std::isinf(expected)) {
                EXPECT_LT(got, -200.0);
            } else if (!std::isnan(expected)) {
                EXPECT_NEAR(got, expected, 1e-9);
            }
        };
        expectLevel(magnitudeDb(f, 0.0), c.dcDb);
        expectLevel(magnitudeDb(f, cornerOmega), c.cornerDb);
        expectLevel(magnitudeDb(f, nyquistOmega), c.nyquistDb);
    }
    // The allpasses turn by a quarter and a half turn at the corner.
    const BiquadFilter ap6(1000.0, Eqtype::Allpass6, q, 0.0, grid48k, BiquadFilter::DefaultCoeffs);
    const BiquadFilter ap12(
        1000.0, Eqtype::Allpass12, q, 0.0, grid48k, BiquadFilter::DefaultCoeffs);
    EXPECT_NEAR(std::arg(ap6.valueAt(cornerOmega)), -std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(std::abs(std::arg(ap12.valueAt(cornerOmega))), std::numbers::pi, 1e-9);
}

TEST(BiquadFilter, bothConstructorsAgreeAndIllegalTypesThrowTheText)
{
    const BiquadParam param{2500.0, Eqtype::HighShelf12, 1.2, -4.5};
    const BiquadFilter fromParam(param, grid48k, BiquadFilter::DefaultCoeffs);
    const BiquadFilter fromValues(
        2500.0, Eqtype::HighShelf12, 1.2, -4.5, grid48k, BiquadFilter::DefaultCoeffs);
    EXPECT_EQ(fromParam.coeffs(), fromValues.coeffs());
    EXPECT_EQ(fromParam.param(), param);
    EXPECT_EQ(fromParam.delayIntroduced(), 0.0);

    for (int type : {-1, 11, 200}) {
        SCOPED_TRACE("type " + std::to_string(type));
        EXPECT_THROW_MESSAGE(
            BiquadFilter(1000.0, Eqtype(type), 0.7, 0.0, grid48k, BiquadFilter::DefaultCoeffs),
            const char *,
            "Illegal Biquad Type");
    }
}
