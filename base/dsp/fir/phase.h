#pragma once

#include <armadillo>

namespace Lzk {

struct SamplingMetaData;

// Unwraps a phase (radians) in place. The allowed step between neighbours is centred on
// centre·π, for curves with a known phase slope per bin; 0 gives the usual ±π limits.
void unwrapVec(arma::vec &phase, double centre);

// Phase slope dφ/dω of a one-sided spectrum, seconds per bin: a pure delay τ gives −τ from
// bin 1 on; entry 0 holds the 0 Hz phase divided by the bin step.
arma::vec groupDelay(const arma::cx_vec &spectrum, const SamplingMetaData &grid);

// Discrete analytic signal of a real sequence; its imaginary part is the Hilbert transform.
arma::cx_vec analyticSignal(const arma::vec &samples);

// The lowest bin from which on every group delay between neighbours (ignoring the top
// skipBins bins) stays at or below delaySeconds; 0 when none exceeds it. Throws
// std::invalid_argument when skipBins leaves no neighbour pairs to compare.
int findTransitionIndex(const arma::vec &wrappedPhase,
                        const SamplingMetaData &grid,
                        double delaySeconds,
                        int skipBins);

// Keeps the minimum phase below the transition bin and replaces it by a pure delay from
// there on, the two joined without a phase step.
arma::cx_vec mixedPhaseFilterFromMinimal(const arma::cx_vec &minimumPhase,
                                         const SamplingMetaData &grid,
                                         double delaySeconds);

} // namespace Lzk
