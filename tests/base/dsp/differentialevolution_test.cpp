#include <base/dsp/optim/differentialevolution.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

double sphereAround(const arma::vec &x, const arma::vec &centre)
{
    return arma::accu(arma::square(x - centre));
}

optim::algo_settings_t smallSettings(int nPop, int nGen)
{
    optim::algo_settings_t settings;
    settings.nPop = nPop;
    settings.nGen = nGen;
    return settings;
}

// Everything the solver shows of one run: the points it evaluated, the trials before their
// evaluation and the population after each generation.
struct RunRecord
{
    std::vector<arma::vec> evaluated;
    std::vector<arma::rowvec> trials;
    std::vector<arma::mat> populations;
    std::vector<arma::vec> values;
};

bool recordedRun(arma::vec &x,
                 const std::function<double(const arma::vec &)> &function,
                 optim::algo_settings_t &settings,
                 RunRecord &record)
{
    return optim::de(
        x,
        [&](const arma::vec &p, arma::vec *gradient, void *) {
            EXPECT_EQ(gradient, nullptr);
            record.evaluated.push_back(p);
            return function(p);
        },
        nullptr,
        settings,
        [&](arma::rowvec &trial) { record.trials.push_back(trial); },
        [&](int generation, arma::mat population, arma::vec values) {
            EXPECT_EQ(generation, int(record.populations.size()) + 1);
            record.populations.push_back(population);
            record.values.push_back(values);
        });
}

} // namespace

TEST(DifferentialEvolution, findsMinimumWithBothMutations)
{
    const arma::vec centre{1.0, -2.0, 0.5};
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        optim::algo_settings_t settings = smallSettings(40, 400);
        settings.mutationMethod = method;
        settings.initLowerBounds = arma::vec(3, arma::fill::value(-5.0));
        settings.initUpperBounds = arma::vec(3, arma::fill::value(5.0));
        arma::vec x(3, arma::fill::zeros);
        const bool ok = optim::de(
            x,
            [&](const arma::vec &p, arma::vec *, void *) { return sphereAround(p, centre); },
            nullptr,
            settings,
            {},
            {});
        EXPECT_TRUE(ok);
        EXPECT_LT(arma::abs(x - centre).max(), 1e-4);
        EXPECT_NEAR(settings.optFnValue, sphereAround(x, centre), 1e-15);
        EXPECT_EQ(settings.optIter, 400);
    }
}

TEST(DifferentialEvolution, passesUserDataToCost)
{
    arma::vec centre{2.0, 3.0};
    arma::vec x(2, arma::fill::zeros);
    optim::algo_settings_t settings = smallSettings(20, 200);
    settings.initLowerBounds = {0.0, 0.0};
    settings.initUpperBounds = {5.0, 5.0};
    optim::de(x,
              [](const arma::vec &p, arma::vec *, void *data) {
                  return sphereAround(p, *static_cast<arma::vec *>(data));
              },
              &centre,
              settings,
              {},
              {});
    EXPECT_LT(arma::abs(x - centre).max(), 1e-3);
}

// The minimum lies outside the box: the search ends on its edge and never asks the cost
// about a point outside.
TEST(DifferentialEvolution, boundedSearchStaysInsideBounds)
{
    optim::algo_settings_t settings = smallSettings(30, 300);
    settings.valsBound = true;
    settings.lowerBounds = {-1.0, 0.0};
    settings.upperBounds = {1.0, 2.0};
    RunRecord record;
    arma::vec x(2, arma::fill::zeros);
    const arma::vec centre{3.0, 3.0};
    recordedRun(
        x, [&](const arma::vec &p) { return sphereAround(p, centre); }, settings, record);

    EXPECT_NEAR(x(0), 1.0, 1e-3);
    EXPECT_NEAR(x(1), 2.0, 1e-3);
    for (const arma::vec &p : record.evaluated) {
        ASSERT_TRUE(p.is_finite());
        EXPECT_TRUE(arma::all(p >= settings.lowerBounds) && arma::all(p <= settings.upperBounds))
            << p.t();
    }
    // The reported value is the value at the returned point.
    EXPECT_DOUBLE_EQ(settings.optFnValue, sphereAround(x, centre));
}

TEST(DifferentialEvolution, seedDecidesTheRun)
{
    const arma::vec centre{0.3, 0.7};
    const auto run = [&](std::uint64_t seed) {
        optim::algo_settings_t settings = smallSettings(10, 5);
        settings.rngSeed = seed;
        RunRecord record;
        arma::vec x(2, arma::fill::zeros);
        recordedRun(
            x, [&](const arma::vec &p) { return sphereAround(p, centre); }, settings, record);
        return record.populations.back();
    };
    EXPECT_TRUE(arma::approx_equal(run(7), run(7), "absdiff", 0.0));
    EXPECT_FALSE(arma::approx_equal(run(7), run(8), "absdiff", 1e-12));
}

// A trial replaces its member on an equal value, never when its value is undefined.
TEST(DifferentialEvolution, replacementRules)
{
    const int nPop = 6;
    struct Case
    {
        const char *name;
        bool trialsDefined;
    };
    for (const Case &c : {Case{"equal values replace", true}, Case{"NaN never replaces", false}}) {
        SCOPED_TRACE(c.name);
        optim::algo_settings_t settings = smallSettings(nPop, 1);
        RunRecord record;
        arma::vec x(3, arma::fill::zeros);
        int calls = 0;
        recordedRun(
            x,
            [&](const arma::vec &) {
                return ++calls <= nPop || c.trialsDefined ? 1.0 : notANumber;
            },
            settings,
            record);

        ASSERT_EQ(record.populations.size(), 1u);
        ASSERT_EQ(record.trials.size(), std::size_t(nPop));
        for (int i = 0; i < nPop; ++i) {
            const arma::rowvec expected
                = c.trialsDefined ? record.trials[i] : arma::rowvec(record.evaluated[i].t());
            EXPECT_TRUE(arma::approx_equal(record.populations[0].row(i), expected, "absdiff", 0.0))
                << "member " << i;
        }
        EXPECT_TRUE(arma::all(record.values[0] == 1.0));
    }
}

TEST(DifferentialEvolution, undefinedCostEverywhereReportsFailure)
{
    optim::algo_settings_t settings = smallSettings(5, 50);
    settings.checkFreq = 10;
    arma::vec x(2, arma::fill::zeros);
    const bool ok = optim::de(x,
                              [](const arma::vec &, arma::vec *, void *) { return notANumber; },
                              nullptr,
                              settings,
                              {},
                              {});
    EXPECT_FALSE(ok);
    EXPECT_EQ(settings.optFnValue, std::numeric_limits<double>::infinity());
    EXPECT_LE(settings.optIter, 50);
}

TEST(DifferentialEvolution, trialHookMayChangeTrial)
{
    optim::algo_settings_t settings = smallSettings(8, 3);
    arma::vec x(3, arma::fill::zeros);
    std::vector<arma::vec> evaluated;
    optim::de(
        x,
        [&](const arma::vec &p, arma::vec *, void *) {
            evaluated.push_back(p);
            return arma::accu(p);
        },
        nullptr,
        settings,
        [](arma::rowvec &trial) { trial(1) = 0.25; },
        {});
    ASSERT_EQ(evaluated.size(), 8u * 4u);
    // The first population is not shown to the hook.
    for (std::size_t i = 8; i < evaluated.size(); ++i)
        EXPECT_EQ(evaluated[i](1), 0.25);
}

// Which components a trial takes from the mutant: the forced one always, those in its block
// with rate CR, all others with rate CR2.
TEST(DifferentialEvolution, blockCrossover)
{
    struct Case
    {
        const char *name;
        double cr;
        double cr2;
        int blockSize;
        arma::uword changed; // components that differ from the target member
    };
    const Case cases[] = {
        {"forced component only", 0.0, 0.0, -1, 1},
        {"binomial with rate 1", 1.0, 0.0, -1, 6},
        {"whole block of the forced component", 1.0, 0.0, 2, 2},
        {"second rate reaches every block", 0.0, 1.0, 2, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int nPop = 12;
        optim::algo_settings_t settings = smallSettings(nPop, 1);
        settings.parCR = c.cr;
        settings.parCR2 = c.cr2;
        settings.blockSize = c.blockSize;
        RunRecord record;
        arma::vec x(6, arma::fill::zeros);
        recordedRun(
            x, [](const arma::vec &p) { return arma::accu(p); }, settings, record);

        ASSERT_EQ(record.trials.size(), std::size_t(nPop));
        for (int i = 0; i < nPop; ++i) {
            // The first nPop evaluations are the first population, member by member.
            const arma::uvec differs = arma::find(record.trials[i].t() != record.evaluated[i]);
            EXPECT_EQ(differs.n_elem, c.changed) << "trial " << i;
            if (c.blockSize > 0 && c.changed == arma::uword(c.blockSize)) {
                EXPECT_EQ(differs(0) / c.blockSize, differs(differs.n_elem - 1) / c.blockSize);
            }
        }
    }
}

// The search stops at a check when the best value moved by no more than errTol and the
// population spread is within spreadTol, else at the generation limit.
TEST(DifferentialEvolution, convergenceChecks)
{
    struct Case
    {
        const char *name;
        int checkFreq;
        double errTol;
        double spreadTol;
        int generations;
    };
    const double off = std::numeric_limits<double>::max();
    const Case cases[] = {
        {"no checks before the limit", -1, 1e-8, off, 20},
        {"unchanged best stops at first check", 5, 1e-8, off, 5},
        {"wide population keeps going", 5, 1e-8, 0.0, 20},
        {"narrow enough population stops", 5, 1e-8, 1e6, 5},
        {"check beyond the limit", 30, 1e-8, off, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        optim::algo_settings_t settings = smallSettings(8, 20);
        settings.checkFreq = c.checkFreq;
        settings.errTol = c.errTol;
        settings.spreadTol = c.spreadTol;
        RunRecord record;
        arma::vec x(2, arma::fill::zeros);
        // A constant cost: every trial replaces its member, the best never moves.
        recordedRun(
            x, [](const arma::vec &) { return 3.0; }, settings, record);
        EXPECT_EQ(settings.optIter, c.generations);
        EXPECT_EQ(int(record.populations.size()), c.generations);
    }
}

TEST(DifferentialEvolution, keepsSearchingWhileBestImproves)
{
    // A cost that falls by 1 with every evaluation improves the best in every generation.
    optim::algo_settings_t settings = smallSettings(8, 40);
    settings.checkFreq = 10;
    settings.errTol = 0.5;
    arma::vec x(2, arma::fill::zeros);
    double next = 0.0;
    optim::de(x,
              [&](const arma::vec &, arma::vec *, void *) { return next -= 1.0; },
              nullptr,
              settings,
              {},
              {});
    EXPECT_EQ(settings.optIter, 40);
}

TEST(DifferentialEvolution, refusesSettingsItCannotRun)
{
    struct Case
    {
        const char *name;
        std::function<void(optim::algo_settings_t &, arma::vec &)> change;
    };
    const Case cases[] = {
        {"rand needs four members", [](auto &s, auto &) { s.nPop = 3; }},
        {"best needs three members",
         [](auto &s, auto &) {
             s.mutationMethod = 2;
             s.nPop = 2;
         }},
        {"unknown mutation", [](auto &s, auto &) { s.mutationMethod = 3; }},
        {"empty start", [](auto &, auto &x) { x.reset(); }},
        {"negative generations", [](auto &s, auto &) { s.nGen = -1; }},
        {"bounds of wrong length",
         [](auto &s, auto &) {
             s.valsBound = true;
             s.lowerBounds = {0.0};
             s.upperBounds = {1.0};
         }},
        {"inverted bounds",
         [](auto &s, auto &) {
             s.valsBound = true;
             s.lowerBounds = {0.0, 2.0};
             s.upperBounds = {1.0, 1.0};
         }},
        {"infinite bounds",
         [](auto &s, auto &) {
             s.valsBound = true;
             s.lowerBounds = {0.0, -arma::datum::inf};
             s.upperBounds = {1.0, 1.0};
         }},
        {"inverted initial box",
         [](auto &s, auto &) {
             s.initLowerBounds = {0.0, 0.0};
             s.initUpperBounds = {1.0, -1.0};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        optim::algo_settings_t settings = smallSettings(10, 5);
        arma::vec x(2, arma::fill::zeros);
        c.change(settings, x);
        int calls = 0;
        EXPECT_THROW(
            optim::de(x,
                      [&](const arma::vec &, arma::vec *, void *) { return double(++calls); },
                      nullptr,
                      settings,
                      {},
                      {}),
            std::invalid_argument);
        EXPECT_EQ(calls, 0);
    }
}

TEST(DifferentialEvolution, logisticTransformRoundTripsAndStaysInside)
{
    const arma::vec lower{-1.0, 0.1, 2.0};
    const arma::vec upper{1.0, 100.0, 2.0};
    const arma::vec x{0.3, 99.0, 2.0};
    EXPECT_TRUE(arma::approx_equal(
        optim::transformFromUnbounded(optim::transformToUnbounded(x, lower, upper), lower, upper),
        x,
        "absdiff",
        1e-12));

    for (const double y : {-1e308, -800.0, 0.0, 800.0, 1e308}) {
        SCOPED_TRACE(y);
        const arma::vec back
            = optim::transformFromUnbounded(arma::vec(3, arma::fill::value(y)), lower, upper);
        ASSERT_TRUE(back.is_finite());
        EXPECT_TRUE(arma::all(back >= lower) && arma::all(back <= upper)) << back.t();
    }
}
