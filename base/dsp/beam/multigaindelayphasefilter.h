#pragma once

#include <base/dsp/filters/filter.h>

#include <memory>
#include <vector>

namespace Lzk {

struct ProfileDelayPhaseParameterSet;

// The optimiser's solution for one channel at one frequency: one gain/delay/phase path per
// beam, summed.
class MultiGainDelayPhaseFilter final : public ParallelFilter
{
public:
    explicit MultiGainDelayPhaseFilter(const SamplingMetaData &grid
                                       = SamplingMetaData::standard(48000.0));

    void addGainDelayPhaseFilter(const std::shared_ptr<GainDelayPhaseFilter> &filter);
    // The Gaussian profile is evaluated at (pos1, pos2); a negative gain is kept as it is.
    void addParameterSet(const ProfileDelayPhaseParameterSet &set, double pos1, double pos2);
    // Throws std::out_of_range outside the list.
    GainDelayPhaseFilter *gainDelayPhaseFilter(int index) const;

    // The members of filters, typed; same objects, same order.
    std::vector<std::shared_ptr<GainDelayPhaseFilter>> gainDelayPhaseFilters;
};

} // namespace Lzk
