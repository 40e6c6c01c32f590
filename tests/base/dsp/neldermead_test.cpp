#include <base/dsp/optim/neldermead.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <tests/support/exceptionmessage.h>
#include <vector>

using namespace Lzk;

namespace {

// The settings the auto-EQ and the crossover design use.
NelderMeadParams standardParams()
{
    NelderMeadParams params;
    params.xTolerance = 1e-4;
    params.fTolerance = 1e-4;
    params.maxIterationsPerDimension = 200;
    params.maxEvaluationsPerDimension = 200;
    params.relativeSteps = true;
    params.absoluteStep = 0.00025;
    params.relativeStep = 0.05;
    return params;
}

double rosenbrock(const arma::Col<double> &x)
{
    double sum = 0.0;
    for (arma::uword i = 0; i + 1 < x.n_elem; ++i)
        sum += 100.0 * std::pow(x(i + 1) - x(i) * x(i), 2) + std::pow(1.0 - x(i), 2);
    return sum;
}

double shiftedQuadratic(const arma::Col<double> &x)
{
    return std::pow(x(0) - 3.0, 2) + 2.0 * std::pow(x(1) + 1.0, 2) + 0.5 * std::pow(x(2) - 0.5, 2);
}

const auto noProgress = [](int, double, double) {};

// Records every point the minimiser asks for, in order.
struct RecordingObjective
{
    double operator()(const arma::Col<double> &x)
    {
        points.push_back(x);
        return function(x);
    }

    std::function<double(const arma::Col<double> &)> function;
    std::vector<arma::Col<double>> points;
};

} // namespace

// The first N+1 evaluations are the initial simplex; an iteration limit of at most 1 runs
// no iteration and returns the best of it.
TEST(NelderMead, initialSimplexAndNoIteration)
{
    struct Case
    {
        const char *name;
        bool relative;
        arma::Col<double> start;
        std::vector<arma::Col<double>> vertices;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"relative", true, {1.0, 0.0}, {{1.0, 0.0}, {1.05, 0.0}, {1.0, 0.00025}}},
        {"absolute", false, {1.0, 0.0}, {{1.0, 0.0}, {1.00025, 0.0}, {1.0, 0.00025}}},
        {"relative negative", true, {-2.0}, {{-2.0}, {-2.1}}},
        {"empty start", true, {}, {arma::Col<double>()}},
        // A NaN coordinate is scaled like any non-zero one.
        {"relative NaN", true, {nan, 1.0}, {{nan, 1.0}, {nan, 1.0}, {nan, 1.05}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NelderMeadParams params = standardParams();
        params.relativeSteps = c.relative;
        params.maxIterationsPerDimension = c.start.n_elem == 1 ? 1 : 0;

        RecordingObjective objective;
        // Each call answers less than the one before, so the best vertex is the last one made
        // and the result must come from the reordering.
        objective.function
            = [&objective](const arma::Col<double> &) { return -double(objective.points.size()); };
        const NelderMeadResult result
            = nelderMeadMinimize(std::ref(objective), c.start, params, noProgress);

        const auto expectSamePoint
            = [](const arma::Col<double> &actual, const arma::Col<double> &expected) {
                  ASSERT_EQ(actual.n_elem, expected.n_elem);
                  for (arma::uword j = 0; j < expected.n_elem; ++j) {
                      if (std::isnan(expected(j)))
                          EXPECT_TRUE(std::isnan(actual(j)));
                      else
                          EXPECT_DOUBLE_EQ(actual(j), expected(j));
                  }
              };
        ASSERT_EQ(objective.points.size(), c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            SCOPED_TRACE(i);
            expectSamePoint(objective.points[i], c.vertices[i]);
        }
        EXPECT_EQ(result.iterations, 1);
        EXPECT_EQ(result.evaluations, int(c.start.n_elem + 1));
        EXPECT_EQ(result.fMin, -double(c.vertices.size()));
        expectSamePoint(result.x, c.vertices.back());
    }
}

// Reference runs from an independent implementation of the same algorithm and coefficients.
TEST(NelderMead, matchesReferenceRuns)
{
    struct Case
    {
        const char *name;
        double (*function)(const arma::Col<double> &);
        arma::Col<double> start;
        std::uint32_t maxIterationsPerDimension;
        int iterations;
        int evaluations;
        arma::Col<double> x;
        double fMin;
    };
    const std::vector<Case> cases = {
        {"Rosenbrock 2-D",
         rosenbrock,
         {-1.2, 1.0},
         200,
         85,
         159,
         {1.0000220217835696, 1.0000422197517715},
         8.177661197416674e-10},
        {"Rosenbrock 5-D",
         rosenbrock,
         {1.3, 0.7, 0.8, 1.9, 1.2},
         200,
         141,
         243,
         {0.9991011512589454,
          0.9982092322872904,
          0.9964634595940463,
          0.9929755505492563,
          0.98600385279128},
         6.617481708884532e-05},
        {"shifted quadratic",
         shiftedQuadratic,
         {0.0, 0.0, 0.0},
         200,
         133,
         246,
         {3.000016436380739, -0.9999785324717164, 0.5000253667909573},
         1.5136011947501934e-09},
        // Stopped by the iteration limit of 15 per dimension.
        {"Rosenbrock iteration limit",
         rosenbrock,
         {-1.2, 1.0},
         15,
         30,
         57,
         {0.0958748674392781, -0.01650817394257719},
         0.8834920990568899},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NelderMeadParams params = standardParams();
        params.maxIterationsPerDimension = c.maxIterationsPerDimension;
        params.maxEvaluationsPerDimension = 1000;
        const NelderMeadResult result = nelderMeadMinimize(c.function, c.start, params, noProgress);
        EXPECT_EQ(result.iterations, c.iterations);
        EXPECT_EQ(result.evaluations, c.evaluations);
        ASSERT_EQ(result.x.n_elem, c.x.n_elem);
        for (arma::uword j = 0; j < c.x.n_elem; ++j)
            EXPECT_NEAR(result.x(j), c.x(j), 1e-12);
        EXPECT_NEAR(result.fMin, c.fMin, 1e-12 * std::max(1.0, c.fMin));
        EXPECT_DOUBLE_EQ(result.fMin, c.function(result.x));
    }
}

// The evaluation limit is tested only when an iteration starts: the run is the unlimited run
// cut at the first iteration that begins at or past the limit.
TEST(NelderMead, evaluationLimitCutsTheRunBetweenIterations)
{
    NelderMeadParams params = standardParams();
    RecordingObjective unlimited;
    unlimited.function = rosenbrock;
    nelderMeadMinimize(std::ref(unlimited), {-1.2, 1.0}, params, noProgress);

    params.maxEvaluationsPerDimension = 25;
    RecordingObjective limited;
    limited.function = rosenbrock;
    const NelderMeadResult result
        = nelderMeadMinimize(std::ref(limited), {-1.2, 1.0}, params, noProgress);

    EXPECT_EQ(result.evaluations, int(limited.points.size()));
    EXPECT_GE(result.evaluations, 50);
    EXPECT_LT(result.evaluations, 50 + 2 + 2); // one iteration adds at most 2 + N
    ASSERT_LT(limited.points.size(), unlimited.points.size());
    for (std::size_t i = 0; i < limited.points.size(); ++i)
        ASSERT_TRUE(arma::approx_equal(limited.points[i], unlimited.points[i], "absdiff", 0.0))
            << i;
    EXPECT_GT(result.fMin, 1e-3);
}

// Reports come every 100 iterations, never at the start, and not at the iteration where the
// limit stops the run.
TEST(NelderMead, reportsProgressEveryHundredIterations)
{
    NelderMeadParams params = standardParams();
    // Negative tolerances never converge, so the iteration limit (400) ends the run.
    params.xTolerance = -1.0;
    params.fTolerance = -1.0;
    params.maxEvaluationsPerDimension = 10000;

    struct Report
    {
        int iteration;
        double xSpread;
        double fSpread;
    };
    std::vector<Report> reports;
    const NelderMeadResult result = nelderMeadMinimize(
        rosenbrock, {-1.2, 1.0}, params, [&](int iteration, double xSpread, double fSpread) {
            reports.push_back({iteration, xSpread, fSpread});
        });

    EXPECT_EQ(result.iterations, 400);
    ASSERT_EQ(reports.size(), 3u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].iteration, int(100 * (i + 1)));
        EXPECT_GE(reports[i].xSpread, 0.0);
        EXPECT_GE(reports[i].fSpread, 0.0);
    }
    // The simplex closes in on the minimum.
    EXPECT_LT(reports[1].xSpread, reports[0].xSpread);
    EXPECT_LT(reports[1].fSpread, reports[0].fSpread);
}

// On a flat function only shrinks make progress: each iteration costs a reflection, an inside
// contraction and N shrink evaluations and halves the simplex, until it is within xTolerance.
TEST(NelderMead, constantFunctionShrinksToCoordinateTolerance)
{
    NelderMeadParams params = standardParams();
    params.relativeSteps = false;
    params.absoluteStep = 1.0;
    params.xTolerance = 1e-3;
    params.fTolerance = 1.0;

    const NelderMeadResult result = nelderMeadMinimize(
        [](arma::Col<double>) { return 7.0; }, {2.0, -3.0}, params, noProgress);

    // 2^-10 < 1e-3 < 2^-9: ten shrinks.
    EXPECT_EQ(result.iterations, 11);
    EXPECT_EQ(result.evaluations, 3 + 10 * (2 + 2));
    EXPECT_EQ(result.fMin, 7.0);
    EXPECT_NEAR(result.x(0), 2.0, 1.0);
    EXPECT_NEAR(result.x(1), -3.0, 1.0);
}

TEST(NelderMead, errorsPropagate)
{
    const NelderMeadParams params = standardParams();
    // NaN at the second vertex of the initial simplex.
    const QString nanError = ZkTest::messageOf<std::logic_error>([&] {
        nelderMeadMinimize(
            [](arma::Col<double> x) {
                return x(0) > 1.0 ? std::numeric_limits<double>::quiet_NaN() : 1.0;
            },
            {1.0, 1.0},
            params,
            noProgress);
    });
    EXPECT_TRUE(nanError.contains("sort_index(): detected NaN")) << nanError.toStdString();

    int calls = 0;
    EXPECT_THROW(nelderMeadMinimize(
                     [&](arma::Col<double> x) {
                         if (++calls == 10)
                             throw std::runtime_error("objective failed");
                         return rosenbrock(x);
                     },
                     {-1.2, 1.0},
                     params,
                     noProgress),
                 std::runtime_error);
    EXPECT_EQ(calls, 10);

    NelderMeadParams longRun = params;
    longRun.xTolerance = -1.0;
    longRun.fTolerance = -1.0;
    EXPECT_THROW(nelderMeadMinimize(rosenbrock,
                                    {-1.2, 1.0},
                                    longRun,
                                    [](int, double, double) { throw std::domain_error("stop"); }),
                 std::domain_error);
}
