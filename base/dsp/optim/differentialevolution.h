#pragma once

#include <armadillo>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>

namespace optim {

// Settings of the global search; the defaults are the ones every caller starts from.
struct algo_settings_t
{
    // Converged when the best value changed by no more than this between two checks (and the
    // population spread is within spreadTol).
    double errTol = 1e-8;
    int nPop = 200;
    int nGen = 1000;
    // Generations between two convergence checks; <= 0 checks only at the generation limit.
    int checkFreq = -1;
    int mutationMethod = 1; // 1: rand/1, 2: best/1
    double parF = 0.8;      // differential weight
    double parCR = 0.9;     // crossover rate inside the block of the forced component
    double parCR2 = 0.1;    // crossover rate outside that block
    int blockSize = -1;     // <= 0: the vector length, one block
    // Largest 2-norm of the per-parameter population variances at which the search counts as
    // converged; the largest double switches the test off.
    double spreadTol = std::numeric_limits<double>::max();
    // Box of the first population; empty: the hard bounds when bounded, else start +- 0.5.
    arma::vec initLowerBounds;
    arma::vec initUpperBounds;
    // Hard bounds: the search runs on the logistic transform of each coordinate, so the cost
    // only ever sees points inside [lowerBounds, upperBounds].
    bool valsBound = false;
    arma::vec lowerBounds;
    arma::vec upperBounds;
    // The solver draws from a generator of its own, so a run repeats on any thread.
    std::uint64_t rngSeed = std::mt19937_64::default_seed;

    // Written by the solver: the best value and the number of generations run.
    double optFnValue = std::numeric_limits<double>::infinity();
    int optIter = 0;
};

// (point, gradient output or null, user data); a value that is not finite counts as +inf.
using CostFunction = std::function<double(const arma::vec &, arma::vec *, void *)>;
// Sees each trial (in the search space) before it is evaluated and may change it.
using TrialHook = std::function<void(arma::rowvec &)>;
// After each generation: (generation from 1, population with one member per row in the search
// space, values).
using GenerationCallback = std::function<void(int, arma::mat, arma::vec)>;

// Differential evolution after Storn and Price with block-wise binomial crossover. x is the
// start on entry (its length fixes the dimension) and the best member on return. Empty hooks
// are skipped. Returns false when no member reached a finite value. Throws
// std::invalid_argument for settings it cannot run with (a population too small for the
// mutation, bounds of the wrong length or inverted); exceptions of the cost propagate.
bool de(arma::vec &x,
        const CostFunction &cost,
        void *data,
        algo_settings_t &settings,
        const TrialHook &trialHook,
        const GenerationCallback &generationCallback);
bool de(arma::vec &x, const CostFunction &cost, void *data);

// The two-sided logistic map of [lower, upper] onto the real line and back, element-wise.
// The inverse stays finite and inside the bounds for any finite input.
arma::vec transformToUnbounded(const arma::vec &x, const arma::vec &lower, const arma::vec &upper);
arma::vec
transformFromUnbounded(const arma::vec &y, const arma::vec &lower, const arma::vec &upper);

} // namespace optim
