#pragma once

#include "samplingmetadata.h"

#include <armadillo>

#include <cstdint>
#include <utility>

namespace Lzk {

// Mean over a band reaching 1/smoothingIndex octave either side of each bin, in O(n).
// binSpacingHz is the distance of neighbouring bins. For arma::vec and arma::fvec.
template <typename ColT>
ColT logSmooth(const ColT &values, double binSpacingHz, double smoothingIndex);

// First and last bin whose 1/6-octave smoothed magnitude lies within 20 dB of the maximum;
// (-1, -1) when there is none.
std::pair<std::int64_t, std::int64_t> findFreqRange(const arma::vec &magnitudes,
                                                    const SamplingMetaData &sampling);

// 20*log10 of each magnitude, floored at -80 dB; NaN stays NaN.
arma::vec dBAmpl(const arma::vec &magnitudes);

// Bins 0 Hz .. Nyquist (n) to the 2n - 2 values an inverse FFT takes, the upper half
// mirrored and conjugated. For arma::vec, arma::cx_vec and arma::cx_fvec.
template <typename ColT> ColT completeFrequencyVector(const ColT &oneSided);

} // namespace Lzk
