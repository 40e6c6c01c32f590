#include <base/dsp/crossover/mixedphaselccalculator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Lzk;

namespace {

constexpr double pi = std::numbers::pi;

// A grid of 9 bins, 1000 rad/s apart.
const SamplingMetaData smallGrid(8000.0 / pi, 9);

// Unit magnitude with the unwrapped phase -0.5 * k rad at bin k.
arma::cx_vec linearPhaseResponse(arma::uword bins)
{
    arma::cx_vec h(bins);
    for (arma::uword k = 0; k < bins; ++k)
        h(k) = std::polar(1.0, -0.5 * double(k));
    return h;
}

} // namespace

TEST(MixedPhaseLCCalculator, unwrapsPhaseAcrossTheBranchCut)
{
    const arma::cx_vec h = {std::polar(2.0, 3.0), std::polar(0.5, -3.0), std::polar(1.0, 2.5)};
    const MixedPhaseLCCalculator calculator(h, smallGrid);

    EXPECT_DOUBLE_EQ(calculator.phase()(0), 3.0);
    EXPECT_NEAR(calculator.phase()(1), 2.0 * pi - 3.0, 1e-12);
    EXPECT_NEAR(calculator.phase()(2), 2.5, 1e-12); // back below the cut
    EXPECT_DOUBLE_EQ(calculator.magnitude()(0), 2.0);
    EXPECT_DOUBLE_EQ(calculator.magnitude()(1), 0.5);

    // A steadily falling phase keeps falling past -pi, -3pi, ...
    const MixedPhaseLCCalculator linear(linearPhaseResponse(40), smallGrid);
    for (arma::uword k = 0; k < 40; ++k)
        EXPECT_NEAR(linear.phase()(k), -0.5 * double(k), 1e-9) << k;
}

TEST(MixedPhaseLCCalculator, unitWeightsReproduceTheResponse)
{
    arma::arma_rng::set_seed(11);
    const arma::cx_vec h = arma::randn<arma::cx_vec>(257);
    const MixedPhaseLCCalculator calculator(h, SamplingMetaData(48000.0, 257));

    const arma::cx_vec result
        = calculator.lcpmFilterForParams({1000.0, 5000.0, 0.0, 0.0}, {1.0, 1.0});
    ASSERT_EQ(result.n_elem, h.n_elem);
    for (arma::uword k = 0; k < h.n_elem; ++k) {
        EXPECT_NEAR(result(k).real(), h(k).real(), 1e-12) << k;
        EXPECT_NEAR(result(k).imag(), h(k).imag(), 1e-12) << k;
    }
}

// The phase weight follows the straight line through (start, low) and (end, high); the delay
// adds -omega * delay and the offset a constant.
TEST(MixedPhaseLCCalculator, weightsDelayAndOffsetShapeThePhase)
{
    struct Case
    {
        const char *name;
        LcpmParams params;
        LcpmWeights weights;
        double weightAt[9]; // expected phase weight per bin (omega = 1000 k rad/s)
    };
    const Case cases[] = {
        {"ramp from 2000 to 6000 rad/s",
         {2000.0, 6000.0, 0.0, 0.0},
         {0.0, 1.0},
         {0.0, 0.0, 0.0, 0.25, 0.5, 0.75, 1.0, 1.0, 1.0}},
        {"falling ramp", {1000.0, 3000.0, 0.0, 0.0}, {1.0, 0.0}, {1, 1, 0.5, 0, 0, 0, 0, 0, 0}},
        {"empty band jumps at start",
         {3500.0, 3500.0, 0.0, 0.0},
         {0.0, 1.0},
         {0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"reversed band jumps at start",
         {4000.0, 2000.0, 0.0, 0.0},
         {0.25, 2.0},
         {0.25, 0.25, 0.25, 0.25, 2, 2, 2, 2, 2}},
        {"zero phase with delay 1 ms",
         {0.0, 0.0, 0.0, 0.001},
         {0.0, 0.0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"offset and delay", {0.0, 0.0, 0.3, 0.0005}, {1.0, 1.0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    const arma::cx_vec h = 3.0 * linearPhaseResponse(9);
    const MixedPhaseLCCalculator calculator(h, smallGrid);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const arma::cx_vec result = calculator.lcpmFilterForParams(c.params, c.weights);
        ASSERT_EQ(result.n_elem, 9u);
        for (arma::uword k = 0; k < 9; ++k) {
            SCOPED_TRACE(k);
            const double omega = 1000.0 * double(k);
            const double theta = c.weightAt[k] * (-0.5 * double(k)) - omega * c.params.delay
                                 + c.params.phaseOffset;
            EXPECT_NEAR(result(k).real(), 3.0 * std::cos(theta), 1e-12);
            EXPECT_NEAR(result(k).imag(), 3.0 * std::sin(theta), 1e-12);
        }
    }
}

TEST(MixedPhaseLCCalculator, specialValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const MixedPhaseLCCalculator empty(arma::cx_vec(), smallGrid);
    EXPECT_TRUE(empty.lcpmFilterForParams({}, {1.0, 1.0}).is_empty());

    // A NaN bin stays NaN without shifting the unwrapped phase of the bins after it.
    arma::cx_vec h = linearPhaseResponse(9);
    h(3) = {nan, 0.0};
    h(5) = {inf, 0.0};
    const MixedPhaseLCCalculator calculator(h, smallGrid);
    const arma::cx_vec result = calculator.lcpmFilterForParams({}, {1.0, 1.0});
    EXPECT_TRUE(std::isnan(result(3).real()));
    EXPECT_TRUE(std::isnan(result(3).imag()));
    EXPECT_EQ(result(5).real(), inf);
    EXPECT_EQ(result(5).imag(), 0.0);
    for (const arma::uword k : {0u, 1u, 2u, 7u, 8u}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(result(k).real(), std::cos(-0.5 * double(k)), 1e-12);
        EXPECT_NEAR(result(k).imag(), std::sin(-0.5 * double(k)), 1e-12);
    }
}
