#pragma once

#include <armadillo>

#include <complex>
#include <vector>

namespace Lzk {

struct SamplingMetaData;

// Moves a sampled spectrum onto another grid. Without interpolation each destination bin
// takes the nearest source bin; with it, neighbours are interpolated in log-magnitude and
// phase around the source's time offset. Bins past the end of the source stay 0. Throws
// std::invalid_argument unless the ratio of the bin steps is finite and positive.
arma::cx_vec resample(std::vector<std::complex<float>> values,
                      const SamplingMetaData &source,
                      const SamplingMetaData &destination,
                      bool interpolate);

} // namespace Lzk
