#pragma once

#include <armadillo>

namespace Lzk {

// Where an impulse response lies in time. The real-column functions take energies
// (power quantities); the spectrum functions take a one-sided spectrum (0 Hz .. Nyquist)
// and work on the squared impulse response of its 2n - 2 samples.

// Index centroid sum(i * x[i]) / sum(x[i]); NaN for an empty or all-zero column.
// For arma::vec and arma::fvec.
template <typename ColT> double centreOfDistribution(const ColT &values);

// First index whose value exceeds the maximum lowered by thresholdDb (power dB), or the
// length when none does. Throws std::logic_error on an empty column.
template <typename ColT> int startOfDistribution(const ColT &values, double thresholdDb);

// Energy centroid of the spectrum's impulse response, in samples. For arma::cx_vec and
// arma::cx_fvec.
template <typename ColT> double curveOffset_samples(const ColT &oneSidedSpectrum);

// First sample of the spectrum's impulse response above the threshold, in samples.
template <typename ColT>
double curveImpulseStart_samples(const ColT &oneSidedSpectrum, double thresholdDb);

} // namespace Lzk
