#include <base/dsp/outliers/outlierdetection.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using namespace Lzk;

namespace {

auto throwsWith(const char *text)
{
    return testing::ThrowsMessage<std::exception>(testing::HasSubstr(text));
}

using NormMode = OutlierDetection::NormMode;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// 10 * log10(DBL_MIN): the level of a silent or unusable point.
constexpr double floorDb = -3076.5265556858876;

void expectVecNear(const arma::vec &got, const arma::vec &expected, double tolerance)
{
    ASSERT_EQ(got.n_elem, expected.n_elem);
    for (arma::uword i = 0; i < got.n_elem; ++i)
        EXPECT_NEAR(got(i), expected(i), tolerance) << "element " << i;
}

} // namespace

TEST(OutlierDetection, unnormalisedShapesAreLevelsRe20MicroPascal)
{
    const arma::mat powers{{4.0000000000000007e-10, 4e-8, 0.0, notANumber, -1.0}};
    const arma::mat shapes = OutlierDetection::spectralShape_dB(powers, {}, NormMode::None);
    EXPECT_EQ(shapes(0, 0), 0.0);
    EXPECT_NEAR(shapes(0, 1), 20.0, 1e-12);
    EXPECT_NEAR(shapes(0, 2), floorDb, 1e-9);
    EXPECT_NEAR(shapes(0, 3), floorDb, 1e-9);
    EXPECT_NEAR(shapes(0, 4), floorDb, 1e-9);
}

TEST(OutlierDetection, subtractMeanCentresEveryRow)
{
    const arma::mat powers{{1.0, 10.0, 1000.0}, {0.0, 1.0, 1.0}, {3e-5, 3e-5, 3e-5}};
    const arma::mat shapes = OutlierDetection::spectralShape_dB(powers, {}, NormMode::SubtractMean);
    expectVecNear(arma::mean(shapes, 1), arma::vec(3, arma::fill::zeros), 1e-9);
    expectVecNear(shapes.row(0).t(), {-40.0 / 3.0, -10.0 / 3.0, 50.0 / 3.0}, 1e-12);
    // A silent point counts with 10*log10(DBL_MIN) in the row mean.
    EXPECT_NEAR(shapes(1, 0), floorDb * 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(shapes(1, 1), -floorDb / 3.0, 1e-9);
}

TEST(OutlierDetection, weightedMeansFollowTheStandardWeightingCurves)
{
    // Tabulated weighting levels: A at 100 Hz, 1 kHz, 10 kHz is -19.1, 0, -2.5 dB;
    // C is -0.3, 0, -4.4 dB. A row of equal powers sits at -10*log10(mean W^2) everywhere.
    const std::vector<double> frequencies{100.0, 1000.0, 10000.0};
    const auto flatLevel = [](double a, double b, double c) {
        const double meanSquare
            = (std::pow(10.0, a / 10.0) + std::pow(10.0, b / 10.0) + std::pow(10.0, c / 10.0))
              / 3.0;
        return -10.0 * std::log10(meanSquare);
    };
    struct Case
    {
        NormMode mode;
        double level;
    };
    const Case cases[] = {
        {NormMode::SubtractAWeightedMean, flatLevel(-19.1, 0.0, -2.5)},
        {NormMode::SubtractCWeightedMean, flatLevel(-0.3, 0.0, -4.4)},
        {static_cast<NormMode>(9), flatLevel(-0.3, 0.0, -4.4)}, // unknown values act as C
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        arma::mat powers(2, 3);
        powers.row(0).fill(1.0);
        powers.row(1).fill(2.5e-7);
        const arma::mat shapes = OutlierDetection::spectralShape_dB(powers, frequencies, c.mode);
        for (const double value : shapes)
            EXPECT_NEAR(value, c.level, 0.02);
        EXPECT_NEAR(shapes(0, 0), shapes(1, 2), 1e-12);

        // Only the first K frequencies count; a single column at 1 kHz is its own mean.
        const arma::mat single = OutlierDetection::spectralShape_dB(
            arma::mat(1, 1, arma::fill::value(0.3)), {1000.0, 5.0}, c.mode);
        EXPECT_NEAR(single(0, 0), 0.0, 1e-9);
    }
}

TEST(OutlierDetection, weightedModesRejectMissingFrequencies)
{
    const arma::mat powers(2, 3, arma::fill::ones);
    for (const NormMode mode : {NormMode::SubtractAWeightedMean, NormMode::SubtractCWeightedMean}) {
        SCOPED_TRACE(int(mode));
        EXPECT_THROW(OutlierDetection::spectralShape_dB(powers, {100.0, 1000.0}, mode),
                     std::invalid_argument);
        EXPECT_THROW(OutlierDetection::spectralShape_dB(powers, {}, mode), std::invalid_argument);
    }
    EXPECT_NO_THROW(OutlierDetection::spectralShape_dB(powers, {}, NormMode::SubtractMean));
}

// Expected quartiles come from data/hazen_quantiles.py, which reads them off Hazen's
// plotting positions with exact fractions.
TEST(OutlierDetection, iqrBandUsesHazenQuartiles)
{
    struct Case
    {
        const char *name;
        arma::vec values;
        double q1, q2, q3;
    };
    const Case cases[] = {
        {"five", {3.0, -1.0, 7.5, 2.0, 10.0}, 1.25, 3.0, 8.125},
        {"four", {4.0, 1.0, 2.0, 8.0}, 1.5, 3.0, 6.0},
        {"two", {5.0, -5.0}, -5.0, 0.0, 5.0},
        {"one", {42.0}, 42.0, 42.0, 42.0},
        {"sevenWithTie",
         {0.3, 0.1, 0.4, 0.1, 0.5, 0.9, 0.2},
         0.125,
         0.29999999999999999,
         0.47499999999999998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second column, negated, checks that each column has its own statistics.
        const arma::mat shapes = arma::join_rows(c.values, -c.values);
        const OutlierDetection::Band band = OutlierDetection::computeIqrBand(shapes, 1.5, 0.0);
        expectVecNear(band.stat1, {c.q1, -c.q3}, 1e-12);
        expectVecNear(band.stat2, {c.q2, -c.q2}, 1e-12);
        expectVecNear(band.stat3, {c.q3, -c.q1}, 1e-12);
        const double width = c.q3 - c.q1;
        expectVecNear(band.lower, {c.q1 - 1.5 * width, -c.q3 - 1.5 * width}, 1e-12);
        expectVecNear(band.upper, {c.q3 + 1.5 * width, -c.q1 + 1.5 * width}, 1e-12);
    }

    const OutlierDetection::Band narrow
        = OutlierDetection::computeIqrBand(arma::mat(arma::vec{1.0, 2.0}), 2.0, 3.0);
    expectVecNear(narrow.lower, {1.0 - 6.0}, 1e-12);
    expectVecNear(narrow.upper, {2.0 + 6.0}, 1e-12);
}

TEST(OutlierDetection, madBandUsesMedianAndScaledDeviation)
{
    struct Case
    {
        const char *name;
        arma::vec values;
        double minSpread;
        double median, mad, spread;
    };
    const Case cases[] = {
        {"odd count", {100.0, 2.0, 3.0, 1.0, 4.0}, 0.0, 3.0, 1.0, 1.4826},
        {"even count", {1.0, 10.0, 2.0, 4.0}, 0.0, 3.0, 1.5, 1.5 * 1.4826},
        {"minimum spread wins", {100.0, 2.0, 3.0, 1.0, 4.0}, 2.0, 3.0, 1.0, 2.0},
        {"one row", {-7.0}, 1.0, -7.0, 0.0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OutlierDetection::Band band
            = OutlierDetection::computeMadBand(arma::mat(c.values), 3.0, c.minSpread);
        expectVecNear(band.stat1, {c.median}, 1e-12);
        expectVecNear(band.stat2, {c.mad}, 1e-12);
        expectVecNear(band.stat3, {c.spread}, 1e-12);
        expectVecNear(band.lower, {c.median - 3.0 * c.spread}, 1e-12);
        expectVecNear(band.upper, {c.median + 3.0 * c.spread}, 1e-12);
    }

    // A single position never leaves its own band.
    const arma::mat oneRow{{1.0, 5.0, -2.0}};
    const OutlierDetection::Band band = OutlierDetection::computeMadBand(oneRow, 2.0, 1.0);
    EXPECT_EQ(OutlierDetection::outlierScores(oneRow, band.lower, band.upper)(0), 0.0);
}

TEST(OutlierDetection, nanInShapesStopsTheBands)
{
    const arma::mat shapes{{1.0, 2.0}, {notANumber, 3.0}, {2.0, 2.0}};
    EXPECT_THAT([&] { OutlierDetection::computeIqrBand(shapes, 1.5, 0.0); },
                throwsWith("quantile(): detected NaN"));
    EXPECT_THAT([&] { OutlierDetection::computeMadBand(shapes, 3.0, 1.0); },
                throwsWith("median(): detected NaN"));
}

TEST(OutlierDetection, scoresMeasureTheLargestDeviationInHalfBandWidths)
{
    // Column 0: centre 1, half width 2; column 1: centre 1, half width 1; column 2: no width.
    const arma::vec lower{-1.0, 0.0, 4.0};
    const arma::vec upper{3.0, 2.0, 4.0};
    const arma::mat shapes{
        {1.0, 1.0, 4.0},        // the centre
        {3.0, 1.0, 4.0},        // touches an edge
        {1.0, 2.5, 4.0},        // leaves the band
        {notANumber, 1.5, 4.0}, // NaN changes nothing
        {1.0, 1.0, 4.01},       // off a band of zero width
    };
    const arma::vec scores = OutlierDetection::outlierScores(shapes, lower, upper);
    expectVecNear(scores.head(4), {0.0, 1.0, 1.5, 0.5}, 0.0);
    EXPECT_EQ(scores(4), infinity);
    EXPECT_EQ(OutlierDetection::flagOutliers(shapes, lower, upper),
              (std::vector<bool>{false, false, true, false, true}));
}

TEST(OutlierDetection, edgesThatDoNotFitThrow)
{
    const arma::mat shapes(2, 2, arma::fill::zeros);
    EXPECT_THAT(
        [&] {
            OutlierDetection::outlierScores(shapes, {0.0, 0.0}, {1.0, 1.0, 1.0});
        },
        throwsWith("addition"));
    EXPECT_THAT([&] { OutlierDetection::flagOutliers(shapes, {0.0}, {1.0}); },
                throwsWith("index out of bounds"));
}

TEST(OutlierDetection, capKeepsTheHighestScores)
{
    // 10 of 20 positions flagged; the unflagged ones score higher still and stay unflagged.
    std::vector<bool> flags(20, false);
    arma::vec scores(20, arma::fill::value(100.0));
    const double flaggedScores[] = {5.0, 1.5, 7.0, 7.0, 2.0, 9.0, 1.2, 7.0, 5.0, 1.1};
    for (int i = 0; i < 10; ++i) {
        flags[std::size_t(2 * i)] = true;
        scores(2 * i) = flaggedScores[i];
    }
    // Allowed floor(20 * 0.25) = 5: scores 9, 7, 7, 7 and the first of the two 5s.
    std::vector<bool> expected(20, false);
    for (const int i : {0, 4, 6, 10, 14})
        expected[std::size_t(i)] = true;
    EXPECT_EQ(OutlierDetection::capFlaggedFraction(flags, scores, 0.25), expected);

    struct Case
    {
        double fraction;
        bool unchanged;
    };
    const Case cases[]
        = {{0.5, true}, {1.0, true}, {3.0, true}, {0.0, false}, {-0.5, false}, {notANumber, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(OutlierDetection::capFlaggedFraction(flags, scores, c.fraction),
                  c.unchanged ? flags : std::vector<bool>(20, false));
    }
    EXPECT_EQ(OutlierDetection::capFlaggedFraction({}, arma::vec(), 0.0), std::vector<bool>{});
}

TEST(OutlierDetection, capNeedsAScorePerFlag)
{
    EXPECT_THAT(
        [] {
            OutlierDetection::capFlaggedFraction({true, true, true}, {2.0, 3.0}, 0.0);
        },
        throwsWith("index out of bounds"));
}

TEST(OutlierDetection, pcaFindsTheMainDirections)
{
    // Spread 2*sqrt(2) along (1, 1) and 1/sqrt(2) across it, around an offset mean.
    arma::mat shapes{{2.0, 2.0}, {-2.0, -2.0}, {0.5, -0.5}, {-0.5, 0.5}};
    shapes.each_row() += arma::rowvec{10.0, -3.0};
    const OutlierDetection::Pca2DResult result = OutlierDetection::pca2D(shapes);
    EXPECT_NEAR(result.variance1, 16.0 / 3.0, 1e-12);
    EXPECT_NEAR(result.variance2, 1.0 / 3.0, 1e-12);
    ASSERT_EQ(result.scores.n_rows, 4u);
    ASSERT_EQ(result.scores.n_cols, 2u);
    expectVecNear(arma::abs(result.scores.col(0)),
                  {2.0 * std::sqrt(2.0), 2.0 * std::sqrt(2.0), 0.0, 0.0},
                  1e-12);
    expectVecNear(
        arma::abs(result.scores.col(1)), {0.0, 0.0, std::sqrt(0.5), std::sqrt(0.5)}, 1e-12);

    // One frequency gives one component: the second stays 0.
    const OutlierDetection::Pca2DResult single
        = OutlierDetection::pca2D(arma::mat(arma::vec{1.0, 3.0, 5.0}));
    EXPECT_NEAR(single.variance1, 4.0, 1e-12);
    EXPECT_EQ(single.variance2, 0.0);
    expectVecNear(single.scores.col(1), arma::vec(3, arma::fill::zeros), 0.0);
    expectVecNear(arma::abs(single.scores.col(0)), {2.0, 0.0, 2.0}, 1e-12);
}

TEST(OutlierDetection, failedPcaGivesAnEmptyResult)
{
    const OutlierDetection::Pca2DResult result
        = OutlierDetection::pca2D(arma::mat{{1.0, notANumber}, {2.0, 3.0}, {0.0, 1.0}});
    EXPECT_EQ(result.scores.n_rows, 0u);
    EXPECT_EQ(result.scores.n_cols, 2u);
    EXPECT_EQ(result.variance1, 0.0);
    EXPECT_EQ(result.variance2, 0.0);
}

// The simulation's sequence: C-weighted shapes, a MAD band with a 1 dB minimum spread,
// flags capped to a share of the positions.
TEST(OutlierDetection, findsTheOddPositionAmongSimilarOnes)
{
    const std::vector<double> frequencies{63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0};
    arma::mat powers(8, frequencies.size());
    for (arma::uword i = 0; i < powers.n_rows; ++i) {
        for (arma::uword j = 0; j < powers.n_cols; ++j)
            powers(i, j) = 1e-3 * (1.0 + 0.05 * double((i + j) % 3)) * double(i + 1);
    }
    powers(5, 2) *= 20.0; // a strong mode at one position
    powers(2, 6) *= 3.0;  // a milder one elsewhere

    const arma::mat shapes
        = OutlierDetection::spectralShape_dB(powers, frequencies, NormMode::SubtractCWeightedMean);
    const OutlierDetection::Band band = OutlierDetection::computeMadBand(shapes, 3.0, 1.0);
    const arma::vec scores = OutlierDetection::outlierScores(shapes, band.lower, band.upper);
    const std::vector<bool> flags = OutlierDetection::flagOutliers(shapes, band.lower, band.upper);
    EXPECT_EQ(flags, (std::vector<bool>{false, false, true, false, false, true, false, false}));
    EXPECT_GT(scores(5), scores(2));

    // One of eight allowed: the stronger deviation stays.
    const std::vector<bool> capped = OutlierDetection::capFlaggedFraction(flags, scores, 0.125);
    EXPECT_EQ(capped, (std::vector<bool>{false, false, false, false, false, true, false, false}));
}
