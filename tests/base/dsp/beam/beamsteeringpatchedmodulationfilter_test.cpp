#include <base/dsp/beam/beamsteeringpatchedmodulationfilter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

using namespace Lzk;

namespace {

auto throwsWith(const char *text)
{
    return testing::ThrowsMessage<std::exception>(testing::HasSubstr(text));
}

const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);

double logOmg(double frequencyHz)
{
    return std::log(2.0 * std::numbers::pi * frequencyHz);
}

double omegaOf(double frequencyHz)
{
    return 2.0 * std::numbers::pi * frequencyHz;
}

void expectComplexNear(std::complex<double> got, std::complex<double> expected, double tolerance)
{
    EXPECT_NEAR(got.real(), expected.real(), tolerance);
    EXPECT_NEAR(got.imag(), expected.imag(), tolerance);
}

} // namespace

TEST(BeamsteeringPatchedModulationFilter, oneNodeAnswersAConstantPath)
{
    for (const Interpolation rule : {Interpolation::Linear, Interpolation::MonotoneCubic}) {
        SCOPED_TRACE(int(rule));
        BeamsteeringPatchedModulationFilter filter(rule, grid48k);
        filter.addGainDelayPhaseForFreq(500.0, 0.8, 0.002, 0.3);
        for (const double omega : {0.0, omegaOf(20.0), omegaOf(500.0), omegaOf(19000.0)}) {
            SCOPED_TRACE(omega);
            expectComplexNear(filter.valueAt(omega), std::polar(0.8, 0.3 - omega * 0.002), 1e-12);
        }
        EXPECT_DOUBLE_EQ(filter.delayIntroduced(), 0.0);
        // The single-column linear path needs two nodes; the cubic one does with one.
        if (rule == Interpolation::MonotoneCubic) {
            EXPECT_DOUBLE_EQ(filter.delayForFreq(3000.0), 0.002);
        }
    }
}

TEST(BeamsteeringPatchedModulationFilter, linearRuleInterpolatesOverLogOmegaAndHoldsTheEnds)
{
    BeamsteeringPatchedModulationFilter filter(Interpolation::Linear, grid48k);
    filter.addGainDelayPhaseForFreq(100.0, 1.0, 0.001, 0.0);
    filter.addGainDelayPhaseForFreq(400.0, 3.0, 0.003, 1.0);

    // 200 Hz lies halfway between 100 Hz and 400 Hz in ln(omega).
    const ProfileDelayPhaseParameterSet half = filter.parameterSetForLogOmg(logOmg(200.0));
    EXPECT_NEAR(half.gain, 2.0, 1e-12);
    EXPECT_NEAR(half.delay, 0.002, 1e-15);
    EXPECT_NEAR(half.phi0, 0.5, 1e-12);
    expectComplexNear(
        filter.valueAt(omegaOf(200.0)), std::polar(2.0, 0.5 - omegaOf(200.0) * 0.002), 1e-9);

    struct Case
    {
        double frequencyHz;
        double gain;
    };
    const Case cases[] = {{50.0, 1.0}, {100.0, 1.0}, {200.0, 2.0}, {400.0, 3.0}, {2000.0, 3.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frequencyHz);
        // The single-column path (through the matrix library) agrees with the one-search path.
        EXPECT_NEAR(filter.gainForLogOmg(logOmg(c.frequencyHz)), c.gain, 1e-12);
        EXPECT_NEAR(filter.parameterSetForLogOmg(logOmg(c.frequencyHz)).gain, c.gain, 1e-12);
    }
}

TEST(BeamsteeringPatchedModulationFilter, monotoneCubicNeverLeavesTheEnclosingNodes)
{
    // A step with uneven spacing: a plain cubic spline overshoots around it.
    const std::vector<double> frequencies{50.0, 80.0, 100.0, 1000.0, 1100.0, 8000.0};
    const std::vector<double> rising{0.0, 0.1, 0.1, 5.0, 5.2, 20.0};
    for (const bool decreasing : {false, true}) {
        SCOPED_TRACE(decreasing);
        BeamsteeringPatchedModulationFilter filter(Interpolation::MonotoneCubic, grid48k);
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            filter.addGainDelayPhaseForFreq(
                frequencies[i], decreasing ? 20.0 - rising[i] : rising[i], 0.0, 0.0);
        const arma::vec &nodes = filter.logOmgs();
        const arma::vec &values = filter.gains();
        for (arma::uword k = 1; k < nodes.n_elem; ++k) {
            const double lo = std::min(values(k - 1), values(k));
            const double hi = std::max(values(k - 1), values(k));
            EXPECT_DOUBLE_EQ(filter.interpolateVectorForLogOmg(nodes(k - 1), values),
                             values(k - 1));
            for (int step = 1; step < 50; ++step) {
                const double x = nodes(k - 1) + (nodes(k) - nodes(k - 1)) * step / 50.0;
                const double y = filter.interpolateVectorForLogOmg(x, values);
                EXPECT_GE(y, lo - 1e-12) << "interval " << k << " step " << step;
                EXPECT_LE(y, hi + 1e-12) << "interval " << k << " step " << step;
            }
        }
        // Flat at both ends: the first step inside changes the value only to second order.
        const double h = 1e-4;
        const double first = nodes(0);
        const double last = nodes(nodes.n_elem - 1);
        EXPECT_LT(std::abs(filter.interpolateVectorForLogOmg(first + h, values) - values(0)), 1e-6);
        EXPECT_LT(std::abs(filter.interpolateVectorForLogOmg(last - h, values)
                           - values(values.n_elem - 1)),
                  1e-6);
    }
}

TEST(BeamsteeringPatchedModulationFilter, monotoneCubicFollowsStraightDataInsideAndEasesAtTheEnds)
{
    // Nodes one unit apart in ln(omega), values on a line of slope 2.
    BeamsteeringPatchedModulationFilter filter(Interpolation::MonotoneCubic, grid48k);
    const double f0 = 30.0;
    for (int k = 0; k < 5; ++k)
        filter.addGainDelayPhaseForFreq(f0 * std::exp(double(k)), 1.0 + 2.0 * k, 0.0, 0.0);
    const double x0 = logOmg(f0);
    // Between inner nodes the slopes equal the secant, so the cubic is the line.
    EXPECT_NEAR(filter.gainForLogOmg(x0 + 1.3), 1.0 + 2.0 * 1.3, 1e-9);
    EXPECT_NEAR(filter.gainForLogOmg(x0 + 2.5), 1.0 + 2.0 * 2.5, 1e-9);
    // First interval: slope 0 at the end node, 2 at the next; Hermite at t = 1/2 gives
    // y0 + 3/8 * secant * h.
    EXPECT_NEAR(filter.gainForLogOmg(x0 + 0.5), 1.0 + 0.75, 1e-9);
    EXPECT_NEAR(filter.gainForLogOmg(x0 + 3.5), 9.0 - 0.75, 1e-9);
}

TEST(BeamsteeringPatchedModulationFilter, barycentricRuleReproducesACubic)
{
    // Floater-Hormann of order 3 is exact for polynomials up to degree 3.
    const auto cubic = [](double x) { return 0.5 - 0.2 * x + 0.03 * x * x - 0.001 * x * x * x; };
    BeamsteeringPatchedModulationFilter filter(Interpolation::BarycentricRational, grid48k);
    const std::vector<double> frequencies{40.0, 90.0, 250.0, 700.0, 1500.0, 6000.0};
    for (const double f : frequencies)
        filter.addGainDelayPhaseForFreq(f, cubic(logOmg(f)), 0.0, 0.0);

    for (const double f : {40.0, 60.0, 123.0, 700.0, 900.0, 4000.0}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(filter.gainForLogOmg(logOmg(f)), cubic(logOmg(f)), 1e-9);
    }
    // At omega 0 the key is -inf and the lowest node answers.
    EXPECT_NEAR(std::abs(filter.valueAt(0.0)), cubic(logOmg(40.0)), 1e-12);
}

TEST(BeamsteeringPatchedModulationFilter, interpolationErrorsComeFromTheLibraries)
{
    BeamsteeringPatchedModulationFilter empty(Interpolation::MonotoneCubic, grid48k);
    EXPECT_THROW(empty.valueAt(1000.0), std::logic_error);
    BeamsteeringPatchedModulationFilter emptyLinear(Interpolation::Linear, grid48k);
    EXPECT_THAT([&] { emptyLinear.valueAt(1000.0); }, throwsWith("index out of bounds"));

    BeamsteeringPatchedModulationFilter oneNode(Interpolation::Linear, grid48k);
    oneNode.addGainDelayPhaseForFreq(100.0, 1.0, 0.0, 0.0);
    EXPECT_THAT([&] { oneNode.gainForLogOmg(logOmg(200.0)); },
                throwsWith("interp1(): X must have at least two unique elements"));

    BeamsteeringPatchedModulationFilter threeNodes(Interpolation::BarycentricRational, grid48k);
    for (const double f : {100.0, 200.0, 400.0})
        threeNodes.addGainDelayPhaseForFreq(f, 1.0, 0.0, 0.0);
    EXPECT_THROW(threeNodes.valueAt(omegaOf(150.0)), std::domain_error);
}

TEST(BeamsteeringPatchedModulationFilter, aColumnShorterThanTheNodesThrows)
{
    for (const Interpolation rule : {Interpolation::Linear,
                                     Interpolation::MonotoneCubic,
                                     Interpolation::BarycentricRational}) {
        SCOPED_TRACE(int(rule));
        BeamsteeringPatchedModulationFilter filter(rule, grid48k);
        for (const double f : {100.0, 200.0, 400.0, 800.0, 1600.0})
            filter.addGainDelayPhaseForFreq(f, 1.0, 0.0, 0.0);
        EXPECT_THROW(filter.interpolateVectorForLogOmg(logOmg(1000.0), arma::vec{1.0, 2.0, 3.0}),
                     std::logic_error);
    }
}

TEST(BeamsteeringPatchedModulationFilter, unknownRuleAnswersZero)
{
    BeamsteeringPatchedModulationFilter filter(static_cast<Interpolation>(7), grid48k);
    filter.addGainDelayPhaseForFreq(100.0, 2.0, 0.001, 0.5);
    filter.addGainDelayPhaseForFreq(400.0, 3.0, 0.002, 0.5);
    EXPECT_EQ(filter.valueAt(omegaOf(200.0)), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(filter.delayForFreq(200.0), 0.0);
}

TEST(BeamsteeringPatchedModulationFilter, entriesStaySortedAndEqualKeysKeepTheirOrder)
{
    BeamsteeringPatchedModulationFilter filter(Interpolation::Linear, grid48k);
    filter.addGainDelayPhaseForFreq(400.0, 4.0, 0.0, 0.0);
    filter.addGainDelayPhaseForFreq(100.0, 1.0, 0.0, 0.0);
    filter.addGainDelayPhaseForFreq(200.0, 2.0, 0.0, 0.0);
    filter.addGainDelayPhaseForFreq(200.0, 2.5, 0.0, 0.0);
    filter.addGainDelayPhaseForFreq(50.0, 0.5, 0.0, 0.0);

    EXPECT_TRUE(filter.logOmgs().is_sorted());
    EXPECT_NEAR(filter.logOmgs()(0), logOmg(50.0), 1e-12);
    EXPECT_TRUE(
        arma::approx_equal(filter.gains(), arma::vec{0.5, 1.0, 2.0, 2.5, 4.0}, "absdiff", 0.0));
    EXPECT_EQ(filter.delays().n_elem, 5u);
    EXPECT_EQ(filter.phi0s().n_elem, 5u);
    // Plain sets leave the profile columns alone.
    EXPECT_TRUE(filter.sharpness1s().is_empty());
}

TEST(BeamsteeringPatchedModulationFilter, lowEndTighteningAddsAndRemovesOneUnityNode)
{
    BeamsteeringPatchedModulationFilter filter(Interpolation::Linear, grid48k);
    filter.addGainDelayPhaseForFreq(200.0, 0.5, 0.004, 1.0);
    filter.setTightenUlf(true);
    filter.setTightenUlf(true);
    ASSERT_EQ(filter.logOmgs().n_elem, 2u);
    EXPECT_NEAR(filter.logOmgs()(0), logOmg(10.0), 1e-12);
    EXPECT_EQ(filter.gains()(0), 1.0);
    EXPECT_EQ(filter.delays()(0), 0.0);
    EXPECT_EQ(filter.phi0s()(0), 0.0);
    expectComplexNear(filter.valueAt(omegaOf(10.0)), {1.0, 0.0}, 1e-12);

    filter.setTightenUlf(false);
    ASSERT_EQ(filter.logOmgs().n_elem, 1u);
    EXPECT_NEAR(filter.logOmgs()(0), logOmg(200.0), 1e-12);
    EXPECT_EQ(filter.gains()(0), 0.5);
}

// The optimiser tightens the low end right after making a filter and may then fill it with
// Gaussian sets: every column must take the anchor, or the first set cannot be inserted.
TEST(BeamsteeringPatchedModulationFilter, lowEndTighteningKeepsTheProfileColumnsParallel)
{
    BeamsteeringPatchedModulationFilter filter(Interpolation::Linear, grid48k);
    filter.itpGauss = true;
    filter.gaussPos1 = 0.4;
    filter.gaussPos2 = -0.2;
    filter.setTightenUlf(true);
    filter.addGaussDelayPhaseForFreq(300.0, {2.0, 3.0, 0.1, 0.001, 0.2, 1.5, 0.3});
    filter.addGaussDelayPhaseForFreq(100.0, {1.5, 2.0, 0.0, 0.002, 0.1, 1.0, 0.0});

    const auto lengths = [&filter] {
        return std::vector<arma::uword>{filter.logOmgs().n_elem,
                                        filter.gains().n_elem,
                                        filter.delays().n_elem,
                                        filter.phi0s().n_elem,
                                        filter.sharpness1s().n_elem,
                                        filter.centre1s().n_elem,
                                        filter.sharpness2s().n_elem,
                                        filter.centre2s().n_elem};
    };
    EXPECT_EQ(lengths(), std::vector<arma::uword>(8, 3));
    // The anchor has a flat profile: unity wherever the radiator sits.
    expectComplexNear(filter.valueAt(omegaOf(10.0)), {1.0, 0.0}, 1e-12);
    EXPECT_EQ(filter.sharpness1s()(1), 2.0);
    EXPECT_EQ(filter.centre2s()(2), 0.3);

    filter.setTightenUlf(false);
    EXPECT_EQ(lengths(), std::vector<arma::uword>(8, 2));
    EXPECT_EQ(filter.sharpness1s()(0), 2.0);
    EXPECT_EQ(filter.gains()(0), 1.5);
}

TEST(BeamsteeringPatchedModulationFilter, gaussianProfileShapesTheGainAtTheRadiator)
{
    for (const Interpolation rule : {Interpolation::Linear, Interpolation::MonotoneCubic}) {
        SCOPED_TRACE(int(rule));
        BeamsteeringPatchedModulationFilter filter(rule, grid48k);
        filter.itpGauss = true;
        filter.gaussPos1 = 0.5;
        filter.gaussPos2 = 1.0;
        const ProfileDelayPhaseParameterSet set{2.0, 4.0, 0.25, 0.001, 0.3, 0.5, 0.0};
        filter.addGaussDelayPhaseForFreq(100.0, set);
        filter.addGaussDelayPhaseForFreq(1000.0, set);

        const double expectedGain = 2.0 * std::exp(-0.25 * 0.25 * 4.0 - 1.0 * 1.0 * 0.5);
        EXPECT_NEAR(filter.gainForParameterSet(set), expectedGain, 1e-12);
        EXPECT_NEAR(filter.gainForLogOmg(logOmg(300.0)), expectedGain, 1e-12);
        EXPECT_EQ(filter.parameterSetForLogOmg(logOmg(300.0)).centre1, 0.25);
        expectComplexNear(filter.valueAt(omegaOf(300.0)),
                          std::polar(expectedGain, 0.3 - omegaOf(300.0) * 0.001),
                          1e-9);

        filter.itpGauss = false;
        EXPECT_NEAR(filter.gainForParameterSet(set), 2.0, 1e-12);
        EXPECT_EQ(filter.parameterSetForLogOmg(logOmg(300.0)).centre1, 0.0);
    }
}

TEST(BeamsteeringPatchedModulationFilter, negativeGainGivesSilence)
{
    BeamsteeringPatchedModulationFilter filter(Interpolation::Linear, grid48k);
    filter.addGainDelayPhaseForFreq(100.0, -0.5, 0.001, 0.2);
    EXPECT_EQ(filter.gainForParameterSet({-0.5}), 0.0);
    EXPECT_EQ(std::abs(filter.valueAt(omegaOf(100.0))), 0.0);
}
