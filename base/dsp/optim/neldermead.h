#pragma once

#include <armadillo>

#include <cstdint>
#include <functional>

namespace Lzk {

// Every caller fills all fields; the zeros only keep the record from holding garbage.
struct NelderMeadParams
{
    double xTolerance = 0.0;
    double fTolerance = 0.0;
    std::uint32_t maxIterationsPerDimension = 0;
    std::uint32_t maxEvaluationsPerDimension = 0;
    // Relative mode scales non-zero start coordinates by (1 + relativeStep) and sets zero ones
    // to absoluteStep; absolute mode adds absoluteStep to each coordinate.
    bool relativeSteps = false;
    double absoluteStep = 0.0;
    double relativeStep = 0.0;

    friend bool operator==(const NelderMeadParams &, const NelderMeadParams &) = default;
};

struct NelderMeadResult
{
    arma::Col<double> x;
    double fMin = 0.0;
    int iterations = 0;  // counting starts at 1
    int evaluations = 0; // the initial simplex included
};

// Downhill simplex with the classic coefficients (reflection 1, expansion 2, contraction 0.5,
// shrink 0.5). Converged when both the coordinate and the value spread of the simplex are within
// tolerance. progress(iteration, xSpread, fSpread) is called every 100 iterations and must hold
// a callable. A NaN objective value throws std::logic_error from the reordering.
NelderMeadResult nelderMeadMinimize(const std::function<double(arma::Col<double>)> &objective,
                                    const arma::Col<double> &start,
                                    const NelderMeadParams &params,
                                    std::function<void(int, double, double)> progress);

} // namespace Lzk
