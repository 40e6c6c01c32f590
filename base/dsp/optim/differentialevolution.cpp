#include "differentialevolution.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>

namespace optim {

namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon(); // 2^-52

// Draws are made from the raw 64-bit stream rather than the standard distributions, whose
// algorithms differ between standard libraries; the same seed gives the same run everywhere.
class Generator
{
public:
    explicit Generator(std::uint64_t seed)
        : m_engine(seed)
    {}

    // Uniform in [0, 1) with 53 random bits.
    double uniform() { return double(m_engine() >> 11) * 0x1.0p-53; }

    // Uniform in [0, count) without modulo bias.
    arma::uword index(arma::uword count)
    {
        const std::uint64_t n = count;
        const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()
                                    - std::numeric_limits<std::uint64_t>::max() % n;
        std::uint64_t r = m_engine();
        while (r >= limit)
            r = m_engine();
        return arma::uword(r % n);
    }

    // A member other than those already taken.
    arma::uword memberOtherThan(arma::uword count, std::initializer_list<arma::uword> taken)
    {
        for (;;) {
            const arma::uword r = index(count);
            if (std::find(taken.begin(), taken.end(), r) == taken.end())
                return r;
        }
    }

private:
    std::mt19937_64 m_engine;
};

void require(bool condition, const std::string &what)
{
    if (!condition)
        throw std::invalid_argument("de: " + what);
}

void requireBox(const arma::vec &lower, const arma::vec &upper, arma::uword n, const char *name)
{
    require(lower.n_elem == n && upper.n_elem == n,
            std::string(name) + " must have one value per coordinate");
    require(lower.is_finite() && upper.is_finite(), std::string(name) + " must be finite");
    require(arma::all(lower <= upper), std::string(name) + " have a lower above an upper bound");
}

} // namespace

arma::vec transformToUnbounded(const arma::vec &x, const arma::vec &lower, const arma::vec &upper)
{
    return arma::log(x - lower + epsilon) - arma::log(upper - x + epsilon);
}

arma::vec transformFromUnbounded(const arma::vec &y, const arma::vec &lower, const arma::vec &upper)
{
    arma::vec x(y.n_elem);
    for (arma::uword i = 0; i < y.n_elem; ++i) {
        const double lo = lower(i) + epsilon;
        const double hi = upper(i) - epsilon;
        // Written with e^-|y| so that a large |y| cannot overflow into inf / inf.
        if (y(i) >= 0.0) {
            const double e = std::exp(-y(i));
            x(i) = (lo * e + hi) / (1.0 + e);
        } else {
            const double e = std::exp(y(i));
            x(i) = (lo + hi * e) / (1.0 + e);
        }
        // Rounding can put the mean an ulp past a bound that is barely wider than epsilon.
        x(i) = std::min(std::max(x(i), lower(i)), upper(i));
    }
    return x;
}

bool de(arma::vec &x,
        const CostFunction &cost,
        void *data,
        algo_settings_t &settings,
        const TrialHook &trialHook,
        const GenerationCallback &generationCallback)
{
    const arma::uword n = x.n_elem;
    const int minPopulation = settings.mutationMethod == 2 ? 3 : 4;
    require(n > 0, "the start vector is empty");
    require(settings.mutationMethod == 1 || settings.mutationMethod == 2,
            "unknown mutation method " + std::to_string(settings.mutationMethod));
    require(settings.nPop >= minPopulation,
            "a population of " + std::to_string(settings.nPop) + " is too small for the mutation"
                + " (needs " + std::to_string(minPopulation) + ")");
    require(settings.nGen >= 0, "the number of generations is negative");
    require(bool(cost), "no cost function");

    const bool bounded = settings.valsBound;
    if (bounded)
        requireBox(settings.lowerBounds, settings.upperBounds, n, "the bounds");

    arma::vec initLower = x - 0.5;
    arma::vec initUpper = x + 0.5;
    if (!settings.initLowerBounds.is_empty() || !settings.initUpperBounds.is_empty()) {
        requireBox(settings.initLowerBounds, settings.initUpperBounds, n, "the initial bounds");
        initLower = settings.initLowerBounds;
        initUpper = settings.initUpperBounds;
    } else if (bounded) {
        initLower = settings.lowerBounds;
        initUpper = settings.upperBounds;
    }

    const auto toPoint = [&](const arma::vec &searchPoint) -> arma::vec {
        return bounded
                   ? transformFromUnbounded(searchPoint, settings.lowerBounds, settings.upperBounds)
                   : searchPoint;
    };
    const auto evaluate = [&](const arma::rowvec &member) {
        const double value = cost(toPoint(member.t()), nullptr, data);
        return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
    };

    Generator random(settings.rngSeed);
    const auto nPop = arma::uword(settings.nPop);

    // Members are rows, in the search space (the transformed one when bounded).
    arma::mat population(nPop, n);
    arma::vec values(nPop);
    for (arma::uword i = 0; i < nPop; ++i) {
        arma::vec draw(n);
        for (arma::uword j = 0; j < n; ++j)
            draw(j) = initLower(j) + (initUpper(j) - initLower(j)) * random.uniform();
        if (bounded) {
            draw = arma::min(arma::max(draw, settings.lowerBounds), settings.upperBounds);
            draw = transformToUnbounded(draw, settings.lowerBounds, settings.upperBounds);
        }
        population.row(i) = draw.t();
        values(i) = evaluate(population.row(i));
    }

    const arma::uword block = settings.blockSize > 0 ? arma::uword(settings.blockSize) : n;
    const int checkFreq = settings.checkFreq > 0 ? settings.checkFreq : settings.nGen;
    double recorded = values.min();
    bool goOn = true;
    int generation = 0;
    arma::mat next = population;
    arma::vec nextValues = values;
    arma::rowvec trial(n);
    while (goOn && generation < settings.nGen) {
        ++generation;
        // Mutants are made from the population as it stood at the start of the generation.
        const arma::uword best = values.index_min();
        for (arma::uword i = 0; i < nPop; ++i) {
            arma::rowvec mutant;
            if (settings.mutationMethod == 1) {
                const arma::uword r1 = random.memberOtherThan(nPop, {i});
                const arma::uword r2 = random.memberOtherThan(nPop, {i, r1});
                const arma::uword r3 = random.memberOtherThan(nPop, {i, r1, r2});
                mutant = population.row(r1)
                         + settings.parF * (population.row(r2) - population.row(r3));
            } else {
                const arma::uword r1 = random.memberOtherThan(nPop, {i});
                const arma::uword r2 = random.memberOtherThan(nPop, {i, r1});
                mutant = population.row(best)
                         + settings.parF * (population.row(r1) - population.row(r2));
            }

            const arma::uword forced = random.index(n);
            trial = population.row(i);
            for (arma::uword j = 0; j < n; ++j) {
                const double u = random.uniform();
                if (j == forced || (u < settings.parCR && j / block == forced / block)
                    || u < settings.parCR2)
                    trial(j) = mutant(j);
            }

            if (trialHook)
                trialHook(trial);
            const double value = evaluate(trial);
            // An undefined trial never replaces, not even a member that is undefined too.
            if (std::isfinite(value) && value <= values(i)) {
                next.row(i) = trial;
                nextValues(i) = value;
            }
        }
        population = next;
        values = nextValues;

        if (generationCallback)
            generationCallback(generation, population, values);

        if (generation % checkFreq == 0) {
            const double bestValue = values.min();
            const double change = std::abs(bestValue - recorded);
            recorded = std::min(recorded, bestValue);
            const bool spreadTestOn = settings.spreadTol < std::numeric_limits<double>::max();
            const double spread = spreadTestOn ? arma::norm(arma::var(population, 0, 0)) : 0.0;
            goOn = change > settings.errTol || (spreadTestOn && spread > settings.spreadTol);
        }
    }

    const arma::uword best = values.index_min();
    x = toPoint(population.row(best).t());
    settings.optFnValue = values(best);
    settings.optIter = generation;
    return std::isfinite(settings.optFnValue);
}

bool de(arma::vec &x, const CostFunction &cost, void *data)
{
    algo_settings_t settings;
    return de(x, cost, data, settings, {}, {});
}

} // namespace optim
