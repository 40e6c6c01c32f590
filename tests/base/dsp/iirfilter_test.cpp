#include <base/dsp/filters/iirfilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tests/support/exceptionmessage.h>
#include <vector>

using namespace Lzk;

namespace {

constexpr double fs = 48000.0;
const SamplingMetaData grid48k = SamplingMetaData::standard(fs);

IirFilter
makeFilter(Filtertype type, Characteristic characteristic, int order, double frequency = 1000.0)
{
    return IirFilter(frequency, type, characteristic, order, grid48k);
}

std::vector<double> sectionQs(const IirFilter &filter)
{
    std::vector<double> qs;
    for (const auto &section : filter.sections())
        qs.push_back(section->param().q);
    return qs;
}

double omegaOf(double hz)
{
    return 2.0 * std::numbers::pi * hz;
}

// The bilinear transform maps f to the analog frequency tan(pi f / fs), relative to the corner.
double warpedRatio(double hz, double cornerHz)
{
    return std::tan(std::numbers::pi * hz / fs) / std::tan(std::numbers::pi * cornerHz / fs);
}

const double testFrequencies[] = {20.0, 150.0, 700.0, 1000.0, 1300.0, 5000.0, 17000.0};

} // namespace

TEST(IirFilter, butterworthSections)
{
    const IirFilter order2 = makeFilter(Filtertype::LowPass, Characteristic::Butterworth, 2);
    ASSERT_EQ(order2.sections().size(), 1u);
    EXPECT_EQ(order2.sections()[0]->param().type, Eqtype::LowPass12);
    EXPECT_NEAR(order2.sections()[0]->param().freq, 1000.0, 1e-9);
    EXPECT_NEAR(order2.sections()[0]->param().q, 1.0 / std::sqrt(2.0), 1e-12);

    const IirFilter order3 = makeFilter(Filtertype::LowPass, Characteristic::Butterworth, 3);
    ASSERT_EQ(order3.sections().size(), 2u);
    EXPECT_EQ(order3.sections()[0]->param().type, Eqtype::LowPass6);
    EXPECT_NEAR(order3.sections()[0]->param().freq, 1000.0, 1e-9);
    EXPECT_EQ(order3.sections()[1]->param().type, Eqtype::LowPass12);
    EXPECT_NEAR(order3.sections()[1]->param().freq, 1000.0, 1e-9);
    EXPECT_NEAR(order3.sections()[1]->param().q, 1.0, 1e-12);

    const IirFilter high = makeFilter(Filtertype::HighPass, Characteristic::Butterworth, 3);
    EXPECT_EQ(high.sections()[0]->param().type, Eqtype::HighPass6);
    EXPECT_EQ(high.sections()[1]->param().type, Eqtype::HighPass12);
}

// Section Q values as filter design tables publish them.
TEST(IirFilter, sectionQsMatchPublishedTables)
{
    struct Case
    {
        Characteristic characteristic;
        int order;
        std::vector<double> qs; // second-order sections only, in section order
        double tolerance;
    };
    const Case cases[] = {
        {Characteristic::Butterworth, 4, {0.5412, 1.3066}, 1e-4},
        {Characteristic::Butterworth, 5, {0.6180, 1.6180}, 1e-4},
        {Characteristic::Butterworth, 6, {0.5176, 0.7071, 1.9319}, 1e-4},
        {Characteristic::Butterworth, 8, {0.5098, 0.6013, 0.9000, 2.5629}, 1e-4},
        {Characteristic::LinkwitzRiley, 2, {0.5}, 1e-12},
        {Characteristic::LinkwitzRiley, 4, {0.7071, 0.7071}, 1e-4},
        {Characteristic::LinkwitzRiley, 6, {0.5, 1.0, 1.0}, 1e-12},
        {Characteristic::LinkwitzRiley, 8, {0.5412, 1.3066, 0.5412, 1.3066}, 1e-4},
        {Characteristic::Bessel, 2, {0.5773}, 1e-3},
        {Characteristic::Bessel, 3, {0.6910}, 1e-3},
        {Characteristic::Bessel, 4, {0.5219, 0.8055}, 1e-3},
        {Characteristic::Bessel, 5, {0.5635, 0.9165}, 1e-3},
        {Characteristic::Bessel, 6, {0.5103, 0.6112, 1.0234}, 1e-3},
        {Characteristic::Bessel, 7, {0.5324, 0.6608, 1.1262}, 1e-3},
        {Characteristic::Bessel, 8, {0.5060, 0.5596, 0.7109, 1.2258}, 1e-3},
        {Characteristic::Critical, 4, {0.5, 0.5}, 1e-12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("characteristic " + std::to_string(int(c.characteristic)) + " order "
                     + std::to_string(c.order));
        const IirFilter filter = makeFilter(Filtertype::LowPass, c.characteristic, c.order);
        std::vector<double> qs;
        for (const auto &section : filter.sections()) {
            if (section->param().type == Eqtype::LowPass12)
                qs.push_back(section->param().q);
        }
        ASSERT_EQ(qs.size(), c.qs.size());
        for (std::size_t i = 0; i < qs.size(); ++i)
            EXPECT_NEAR(qs[i], c.qs[i], c.tolerance) << "section " << i;
    }
}

TEST(IirFilter, linkwitzRileyIsSquaredButterworth)
{
    const IirFilter lr4 = makeFilter(Filtertype::LowPass, Characteristic::LinkwitzRiley, 4);
    const IirFilter bw2 = makeFilter(Filtertype::LowPass, Characteristic::Butterworth, 2);
    ASSERT_EQ(lr4.coeffs().size(), 2u);
    EXPECT_EQ(lr4.coeffs()[0], bw2.coeffs()[0]);
    EXPECT_EQ(lr4.coeffs()[1], bw2.coeffs()[0]);
    const std::vector<double> qs
        = sectionQs(makeFilter(Filtertype::HighPass, Characteristic::LinkwitzRiley, 6));
    ASSERT_EQ(qs.size(), 3u);
    EXPECT_NEAR(qs[0], 0.5, 1e-12);
    EXPECT_NEAR(qs[1], 1.0, 1e-12);
    EXPECT_NEAR(qs[2], 1.0, 1e-12);
}

TEST(IirFilter, besselSectionFrequency)
{
    const IirFilter bessel = makeFilter(Filtertype::LowPass, Characteristic::Bessel, 2);
    ASSERT_EQ(bessel.sections().size(), 1u);
    const double expected
        = fs / std::numbers::pi
          * std::atan(std::tan(std::numbers::pi * 1000.0 / fs) / std::sqrt(0.618));
    EXPECT_NEAR(bessel.sections()[0]->param().freq, expected, 1e-9);
    EXPECT_NEAR(bessel.sections()[0]->param().q, std::sqrt(0.618) / 1.3617, 1e-12);
    const IirFilter high = makeFilter(Filtertype::HighPass, Characteristic::Bessel, 2);
    const double expectedHigh
        = fs / std::numbers::pi
          * std::atan(std::tan(std::numbers::pi * 1000.0 / fs) * std::sqrt(0.618));
    EXPECT_NEAR(high.sections()[0]->param().freq, expectedHigh, 1e-9);
}

// |H| = 1/sqrt(1 + W^2N) for the low pass and 1/sqrt(1 + W^-2N) for the high pass.
TEST(IirFilter, butterworthMagnitudeMatchesAnalyticForm)
{
    for (int order = 1; order <= 10; ++order) {
        const IirFilter low = makeFilter(Filtertype::LowPass, Characteristic::Butterworth, order);
        const IirFilter high = makeFilter(Filtertype::HighPass, Characteristic::Butterworth, order);
        for (double hz : testFrequencies) {
            SCOPED_TRACE("order " + std::to_string(order) + " at " + std::to_string(hz) + " Hz");
            const double w = warpedRatio(hz, 1000.0);
            EXPECT_NEAR(std::abs(low.valueAt(omegaOf(hz))),
                        1.0 / std::sqrt(1.0 + std::pow(w, 2 * order)),
                        1e-9);
            EXPECT_NEAR(std::abs(high.valueAt(omegaOf(hz))),
                        1.0 / std::sqrt(1.0 + std::pow(w, -2 * order)),
                        1e-9);
        }
    }
}

// |H| = 1/(1 + W^N); low and high pass sum to an allpass (the high pass inverted when N/2 is odd).
TEST(IirFilter, linkwitzRileyMagnitudeAndAllpassSum)
{
    for (int order : {2, 4, 6, 8, 12}) {
        const IirFilter low = makeFilter(Filtertype::LowPass, Characteristic::LinkwitzRiley, order);
        const IirFilter high
            = makeFilter(Filtertype::HighPass, Characteristic::LinkwitzRiley, order);
        const double sign = (order / 2) % 2 == 0 ? 1.0 : -1.0;
        for (double hz : testFrequencies) {
            SCOPED_TRACE("order " + std::to_string(order) + " at " + std::to_string(hz) + " Hz");
            const double w = warpedRatio(hz, 1000.0);
            const std::complex<double> lo = low.valueAt(omegaOf(hz));
            const std::complex<double> hi = high.valueAt(omegaOf(hz));
            EXPECT_NEAR(std::abs(lo), 1.0 / (1.0 + std::pow(w, order)), 1e-9);
            EXPECT_NEAR(std::abs(hi), 1.0 / (1.0 + std::pow(w, -order)), 1e-9);
            EXPECT_NEAR(std::abs(lo + sign * hi), 1.0, 1e-9);
        }
        EXPECT_NEAR(20.0 * std::log10(std::abs(low.valueAt(omegaOf(1000.0)))), -6.0206, 1e-4);
    }
}

// Critical damping: N coincident real poles, |H| = (1 + a^2 W^2)^(-N/2) with a^2 = 2^(1/N) - 1.
TEST(IirFilter, criticalMagnitudeMatchesAnalyticForm)
{
    for (int order : {1, 2, 3, 4, 7, 24}) {
        const double a2 = std::pow(2.0, 1.0 / order) - 1.0;
        const IirFilter low = makeFilter(Filtertype::LowPass, Characteristic::Critical, order);
        const IirFilter high = makeFilter(Filtertype::HighPass, Characteristic::Critical, order);
        for (double hz : testFrequencies) {
            SCOPED_TRACE("order " + std::to_string(order) + " at " + std::to_string(hz) + " Hz");
            const double w = warpedRatio(hz, 1000.0);
            EXPECT_NEAR(
                std::abs(low.valueAt(omegaOf(hz))), std::pow(1.0 + a2 * w * w, -order / 2.0), 1e-9);
            EXPECT_NEAR(std::abs(high.valueAt(omegaOf(hz))),
                        std::pow(1.0 + a2 / (w * w), -order / 2.0),
                        1e-9);
        }
    }
}

// The Bessel table is normalised to -3 dB at the corner (to its four digits).
TEST(IirFilter, besselIsHalfPowerAtTheCorner)
{
    for (int order = 1; order <= 10; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        for (Filtertype type : {Filtertype::LowPass, Filtertype::HighPass}) {
            const IirFilter filter = makeFilter(type, Characteristic::Bessel, order, 2000.0);
            const double level = 20.0 * std::log10(std::abs(filter.valueAt(omegaOf(2000.0))));
            EXPECT_NEAR(level, -3.0103, 2e-3);
        }
    }
}

TEST(IirFilter, allowedCombinations)
{
    struct Case
    {
        Characteristic characteristic;
        int order;
        bool allowed;
    };
    const Case cases[] = {
        {Characteristic::Bessel, 10, true},
        {Characteristic::Bessel, 11, false},
        {Characteristic::Bessel, 1, true},
        {Characteristic::LinkwitzRiley, 3, false},
        {Characteristic::LinkwitzRiley, 24, true},
        {Characteristic::Butterworth, 0, false},
        {Characteristic::Butterworth, 33, true},
        {Characteristic::Critical, 24, true},
        {Characteristic::Critical, -2, false},
        {Characteristic(4), 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("characteristic " + std::to_string(int(c.characteristic)) + " order "
                     + std::to_string(c.order));
        EXPECT_EQ(IirFilter::isCombinationAllowed(c.characteristic, c.order), c.allowed);
    }
}

TEST(IirFilter, refusesWhatItCannotBuild)
{
    const QString besselError = ZkTest::messageOf<std::invalid_argument>(
        [] { makeFilter(Filtertype::LowPass, Characteristic::Bessel, 11); });
    EXPECT_TRUE(besselError.contains("Bessel of order 11")) << besselError.toStdString();
    EXPECT_THROW(makeFilter(Filtertype::HighPass, Characteristic::LinkwitzRiley, 3),
                 std::invalid_argument);
    EXPECT_THROW(makeFilter(Filtertype(2), Characteristic::Butterworth, 2), std::invalid_argument);
    EXPECT_THROW_MESSAGE(makeFilter(Filtertype::LowPass, Characteristic(7), 2),
                         const char *,
                         "Logical error: Unknown filter type!");
}

TEST(IirFilter, orderZeroIsOff)
{
    for (int order : {0, -3}) {
        // An unknown characteristic is not looked at when the filter is off.
        const IirFilter off = makeFilter(Filtertype::LowPass, Characteristic(9), order);
        EXPECT_TRUE(off.sections().empty());
        EXPECT_TRUE(off.coeffs().empty());
        EXPECT_EQ(off.valueAt(omegaOf(1000.0)), std::complex<double>(1.0, 0.0));
    }
}

TEST(IirFilter, cascadeIsTheProductOfItsSections)
{
    const IirFilter filter = makeFilter(Filtertype::HighPass, Characteristic::Bessel, 7, 300.0);
    ASSERT_EQ(filter.coeffs().size(), 4u);
    for (double hz : testFrequencies) {
        std::complex<double> product(1.0, 0.0);
        for (const auto &section : filter.sections()) {
            EXPECT_EQ(section->samplingMetaData(), grid48k);
            product *= section->valueAt(omegaOf(hz));
        }
        EXPECT_EQ(filter.valueAt(omegaOf(hz)), product);
    }
    const auto curve = filter.getVector();
    ASSERT_EQ(curve.size(), 8193u);
    EXPECT_FLOAT_EQ(std::abs(curve[8192]), float(std::abs(filter.valueAt(std::numbers::pi * fs))));
}
