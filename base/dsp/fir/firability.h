#pragma once

#include <armadillo>

namespace Lzk {

class FftBuffer;

// How far a FIR cut to the time window w falls short of turning the plant G into the
// target T: the summed squared error of the power responses relative to the target's
// energy, 0 for a perfect realisation. The buffer (made for the spectra's bin count) is
// used for both transforms, so many windows can be rated on one buffer.
double measureFirability(const arma::cx_fvec &target,
                         const arma::fvec &window,
                         const arma::cx_fvec &plant,
                         const FftBuffer &buffer);

} // namespace Lzk
