#pragma once

#include <base/core/exception.h>
#include <base/dsp/filters/biquadfilter.h>
#include <base/dsp/filters/samplingmetadata.h>

#include <QFuture>
#include <QList>

#include <memory>
#include <vector>

namespace Lzk {

// Which biquad types the auto-EQ may use; other values act as AllBiquadTypes.
enum class IirAutoEqTypes : int {
    AllBiquadTypes = 0,
    OnlyBell = 1,
    BellAndShelving = 2,
    BellAndHighShelf12 = 3,
};

struct IirAutoEqParams
{
    // Wanted EQ magnitude, linear (1 = 0 dB); point k lies at k * meta.omegaStep rad/s.
    QList<double> wantedResponse;
    // Optional weight per point on the same grid; empty means the C-weighting alone.
    QList<double> binWeights;
    SamplingMetaData meta = SamplingMetaData::standard(48000.0);
    int numFilters = 0;
    int biquadTypes = int(IirAutoEqTypes::AllBiquadTypes);
    double lowestFrequency = 20.0; // Hz, no biquad goes below it

    friend bool operator==(const IirAutoEqParams &, const IirAutoEqParams &) = default;
};

using BiquadFilterList = std::vector<std::shared_ptr<BiquadFilter>>;

// Input the auto-EQ cannot fit, or a fit that finds no usable biquad.
class IirAutoEqError final : public Exception
{
public:
    explicit IirAutoEqError(const QString &reason);
};

// Fits a bank of params.numFilters biquads to the wanted response on the thread pool. The
// future's one result holds them ordered high-pass, low shelf, bells by frequency, high shelf,
// low-pass. Input that cannot be fitted ends the future with an IirAutoEqError at once; errors
// of the run arrive as Lzk::Exception. The same input gives the same biquads on any thread.
// Once started a run cannot be cancelled; progress runs from 0 to numFilters + 1.
QFuture<BiquadFilterList> computeIirAutoEq(const IirAutoEqParams &params);

} // namespace Lzk
