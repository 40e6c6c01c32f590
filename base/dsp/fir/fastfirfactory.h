#pragma once

#include "fftbuffer.h"

#include <base/dsp/filters/samplingmetadata.h>

#include <memory>
#include <vector>

namespace Lzk {

class FirFilter;

// A grid with an FFT buffer of its size, so that many FIR filters on one grid (optimiser
// candidates, the channels of an array) are built without planning each time. Serves one
// thread at a time, like its buffer.
class FastFirFactory final
{
public:
    explicit FastFirFactory(const SamplingMetaData &grid);

    std::unique_ptr<FirFilter> build(const std::vector<float> &coeffs, int latencySamples) const;

    const SamplingMetaData meta;
    const FftBuffer buffer;
};

} // namespace Lzk
