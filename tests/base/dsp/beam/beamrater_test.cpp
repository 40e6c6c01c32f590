#include <base/dsp/beam/beamrater.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace Lzk;

namespace {

auto throwsWith(const char *text)
{
    return testing::ThrowsMessage<std::exception>(testing::HasSubstr(text));
}

double powerOf(double levelDb)
{
    return std::pow(10.0, levelDb / 10.0);
}

BeamRater raterWithQuietArea(arma::uword quietPoints)
{
    BeamRater rater;
    rater.loudRef = 90.0;
    rater.quietRef = 60.0;
    rater.targetShape.zeros(2);
    rater.quietWeights.ones(quietPoints);
    return rater;
}

} // namespace

TEST(BeamRater, loudAndFlatTerms)
{
    struct Case
    {
        const char *name;
        arma::vec loud;
        arma::vec targetShape;
        double loudTerm;
        double flatTerm;
    };
    const Case cases[] = {
        {"at the reference",
         arma::vec(3, arma::fill::value(powerOf(90.0))),
         arma::vec(3, arma::fill::zeros),
         0.0,
         0.0},
        {"0 and 20 dB, flat target",
         {1.0, 100.0},
         {0.0, 0.0},
         90.0 - 10.0 * std::log10(50.5),
         100.0},
        {"0 and 20 dB, matching target",
         {1.0, 100.0},
         {-10.0, 10.0},
         90.0 - 10.0 * std::log10(50.5),
         0.0},
        // A silent point has the finite level 10*log10(DBL_MIN) = -3076.53 dB.
        {"one silent point",
         {0.0, 1.0},
         {0.0, 0.0},
         90.0 - 10.0 * std::log10(0.5),
         2366253.9119601175},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeamRater rater;
        rater.loudRef = 90.0;
        rater.targetShape = c.targetShape;
        const BeamRating rating = rater.rateBeam(c.loud, arma::vec());
        EXPECT_NEAR(rating.loudTerm, c.loudTerm, 1e-9);
        EXPECT_NEAR(rating.flatTerm, c.flatTerm, 1e-9 + 1e-7 * c.flatTerm);
        EXPECT_EQ(rating.quietTerm, 0.0);
    }
}

TEST(BeamRater, quietTermIsAsymmetric)
{
    struct Case
    {
        double dbAboveRef;
        double quietTerm;
    };
    // R * (0.75 + 0.25 * R / (|R| + 1)): about 1 per dB above the reference, 0.5 per dB below.
    const Case cases[] = {{0.0, 0.0}, {10.0, 9.77}, {-10.0, -5.23}, {1.0, 0.875}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dbAboveRef);
        const BeamRater rater = raterWithQuietArea(3);
        const arma::vec quiet(3, arma::fill::value(powerOf(60.0 + c.dbAboveRef)));
        EXPECT_NEAR(rater.rateBeam({1.0, 1.0}, quiet).quietTerm, c.quietTerm, 0.005);
    }

    // The weighted sum is divided by the number of weights, not by their sum: one weight
    // of 0 halves the power.
    BeamRater halfWeighted = raterWithQuietArea(2);
    halfWeighted.quietWeights = {1.0, 0.0};
    const double r = 10.0 * std::log10(0.5);
    EXPECT_NEAR(
        halfWeighted.rateBeam({1.0, 1.0}, arma::vec(2, arma::fill::value(powerOf(60.0)))).quietTerm,
        r * (0.75 + 0.25 * r / (std::abs(r) + 1.0)),
        1e-9);
}

TEST(BeamRater, totalsWeighTheTerms)
{
    BeamRater rater = raterWithQuietArea(1);
    rater.weightLoud = 2.0;
    rater.weightFlat = 0.5;
    rater.weightQuiet = 3.0;
    rater.weightExtra = 4.0;
    const arma::vec loud{1.0, 100.0};
    const arma::vec quiet{powerOf(70.0)};

    const BeamRating rating = rater.rateBeam(loud, quiet);
    EXPECT_NEAR(rating.total, 2.0 * rating.loudTerm + 0.5 * 100.0 + 3.0 * rating.quietTerm, 1e-9);
    EXPECT_NEAR(rating.quietTerm, 9.77, 0.005);
    EXPECT_EQ(rating.extraTerm, 0.0);

    const BeamRating withPenalty = rater.rateBeam3(loud, quiet, 0.5);
    EXPECT_EQ(withPenalty.extraTerm, 10.0);
    EXPECT_NEAR(withPenalty.total, rating.total + 4.0 * 10.0, 1e-9);
    EXPECT_EQ(withPenalty.quietTerm, rating.quietTerm);

    // A plain power ratio; the quiet area and the extra weight play no part.
    const double reference = rater.computeLoudRef(loud);
    EXPECT_NEAR(reference, 50.5, 1e-12);
    const BeamRating splay = rater.rateBeam2(loud, reference);
    EXPECT_NEAR(splay.loudTerm, 1.0, 1e-15);
    EXPECT_NEAR(splay.flatTerm, 100.0, 1e-9);
    EXPECT_EQ(splay.quietTerm, 0.0);
    EXPECT_NEAR(splay.total, 2.0 * 1.0 + 0.5 * 100.0, 1e-9);
    EXPECT_NEAR(rater.rateBeam2(loud, 2.0 * reference).loudTerm, 2.0, 1e-12);
}

TEST(BeamRater, emptySoundAreaRatesZero)
{
    BeamRater rater = raterWithQuietArea(2);
    rater.weightLoud = rater.weightFlat = rater.weightQuiet = rater.weightExtra = 1.0;
    // The quiet column does not match the weights, but it is not looked at.
    const arma::vec quiet{1.0, 2.0, 3.0};
    EXPECT_EQ(rater.rateBeam(arma::vec(), quiet), BeamRating{});
    EXPECT_EQ(rater.rateBeam2(arma::vec(), 5.0), BeamRating{});
    EXPECT_EQ(rater.rateBeam3(arma::vec(), quiet, 1.0), BeamRating{});
    EXPECT_EQ(rater.computeLoudRef(arma::vec()), 0.0);
}

TEST(BeamRater, mismatchedSizesThrow)
{
    const BeamRater rater = raterWithQuietArea(2);
    EXPECT_THAT([&] { rater.rateBeam({1.0, 2.0, 3.0}, {1.0, 1.0}); }, throwsWith("subtraction"));
    EXPECT_THAT([&] { rater.rateBeam2({1.0}, 1.0); }, throwsWith("subtraction"));
    EXPECT_THAT(
        [&] {
            rater.rateBeam({1.0, 2.0}, {1.0, 1.0, 1.0});
        },
        throwsWith("dot(): objects must have the same number of elements"));
}
