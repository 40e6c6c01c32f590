#pragma once

#include <base/device/deviceenums.h>

#include <armadillo>

namespace Lzk {

// A window of length n with independent left and right tapers; each ratio is the fraction
// of the window the taper would take if both sides had it. Where the tapers overlap the
// right one wins.
arma::fvec taperedWindow(
    arma::uword n, WindowType leftType, float leftRatio, WindowType rightType, float rightRatio);

arma::fvec tukey(arma::uword n, float ratio);
arma::fvec asymTukey(arma::uword n, float leftRatio, float rightRatio);
// 1 at the start, falling to 0 at the end: the second half of a Tukey window of length 2n.
arma::fvec oneSidedTukey(arma::uword n, float ratio);

} // namespace Lzk
