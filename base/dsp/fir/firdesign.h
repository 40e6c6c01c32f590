#pragma once

#include <armadillo>

namespace Lzk {

// The two-sided spectrum (2n - 2 bins) of the minimum-phase response whose magnitude is the
// one-sided curve of n bins. Magnitudes below 2^-52 and NaN count as 2^-52. With a design
// number above 0 the steps are dumped as spectrum files while the FIR debug flag is on.
arma::cx_vec minimumPhaseSpectrum(const arma::vec &oneSidedMagnitude, int debugDesign = 0);

} // namespace Lzk
