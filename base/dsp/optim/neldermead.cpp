#include "neldermead.h"

#include <algorithm>
#include <cmath>

namespace Lzk {

namespace {

// Vertices are kept as columns (contiguous in Armadillo); column 0 is the best after reordering.
void reorder(arma::Mat<double> &simplex, arma::Col<double> &values)
{
    // Throws "sort_index(): detected NaN" when a value is NaN.
    const arma::uvec order = arma::sort_index(values);
    simplex = simplex.cols(order);
    values = values(order);
}

} // namespace

NelderMeadResult nelderMeadMinimize(const std::function<double(arma::Col<double>)> &objective,
                                    const arma::Col<double> &start,
                                    const NelderMeadParams &params,
                                    std::function<void(int, double, double)> progress)
{
    const arma::uword n = start.n_elem;
    const std::uint64_t maxIterations = std::uint64_t(params.maxIterationsPerDimension) * n;
    const std::uint64_t maxEvaluations = std::uint64_t(params.maxEvaluationsPerDimension) * n;

    std::uint32_t evaluations = 0;
    const auto countingObjective = [&](const arma::Col<double> &point) {
        ++evaluations;
        return objective(point);
    };

    // Without coordinates there is nothing to move: the start is the result.
    if (n == 0) {
        const double value = countingObjective(start);
        return {start, value, 1, int(evaluations)};
    }

    arma::Mat<double> simplex(n, n + 1);
    arma::Col<double> values(n + 1);
    simplex.col(0) = start;
    values(0) = countingObjective(start);
    for (arma::uword k = 0; k < n; ++k) {
        arma::Col<double> y = start;
        if (params.relativeSteps) {
            // A NaN coordinate counts as non-zero.
            if (y(k) != 0.0)
                y(k) = y(k) * (1.0 + params.relativeStep);
            else
                y(k) = params.absoluteStep;
        } else {
            y(k) = y(k) + params.absoluteStep;
        }
        simplex.col(k + 1) = y;
        values(k + 1) = countingObjective(y);
    }
    reorder(simplex, values);

    arma::Col<double> centroid(n);
    int t = 1;
    for (;;) {
        if (std::uint64_t(t) >= maxIterations || evaluations >= maxEvaluations)
            break;

        double xSpread = 0.0;
        double fSpread = 0.0;
        const double *best = simplex.colptr(0);
        for (arma::uword i = 1; i <= n; ++i) {
            const double *vertex = simplex.colptr(i);
            for (arma::uword j = 0; j < n; ++j)
                xSpread = std::max(xSpread, std::abs(vertex[j] - best[j]));
            fSpread = std::max(fSpread, std::abs(values(0) - values(i)));
        }

        if (t % 100 == 0)
            progress(t, xSpread, fSpread);

        if (xSpread <= params.xTolerance && fSpread <= params.fTolerance)
            break;

        centroid.zeros();
        for (arma::uword i = 0; i < n; ++i)
            centroid += simplex.col(i);
        centroid /= double(n);
        const arma::Col<double> worst = simplex.col(n);

        bool shrink = false;
        const arma::Col<double> reflected = 2.0 * centroid - worst;
        const double fReflected = countingObjective(reflected);
        if (fReflected < values(0)) {
            const arma::Col<double> expanded = 3.0 * centroid - 2.0 * worst;
            const double fExpanded = countingObjective(expanded);
            if (fExpanded < fReflected) {
                simplex.col(n) = expanded;
                values(n) = fExpanded;
            } else {
                simplex.col(n) = reflected;
                values(n) = fReflected;
            }
        } else if (fReflected < values(n - 1)) {
            simplex.col(n) = reflected;
            values(n) = fReflected;
        } else if (fReflected < values(n)) {
            const arma::Col<double> outside = 1.5 * centroid - 0.5 * worst;
            const double fOutside = countingObjective(outside);
            if (fOutside <= fReflected) {
                simplex.col(n) = outside;
                values(n) = fOutside;
            } else {
                shrink = true;
            }
        } else {
            const arma::Col<double> inside = 0.5 * centroid + 0.5 * worst;
            const double fInside = countingObjective(inside);
            if (fInside < values(n)) {
                simplex.col(n) = inside;
                values(n) = fInside;
            } else {
                shrink = true;
            }
        }

        if (shrink) {
            for (arma::uword i = 1; i <= n; ++i) {
                simplex.col(i) = simplex.col(0) + 0.5 * (simplex.col(i) - simplex.col(0));
                values(i) = countingObjective(simplex.col(i));
            }
        }

        reorder(simplex, values);
        ++t;
    }

    NelderMeadResult result;
    result.x = simplex.col(0);
    result.fMin = values(0);
    result.iterations = t;
    result.evaluations = int(evaluations);
    return result;
}

} // namespace Lzk
