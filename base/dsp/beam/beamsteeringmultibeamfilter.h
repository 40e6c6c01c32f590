#pragma once

#include "beamsteeringpatchedmodulationfilter.h"

#include <memory>
#include <vector>

namespace Lzk {

class MultiGainDelayPhaseFilter;

// The filter of one channel: the sum of one patched filter per beam. It answers on the
// standard 48 kHz grid; the grid given to the constructor goes to the beams.
class BeamsteeringMultiBeamFilter final : public ParallelFilter
{
public:
    BeamsteeringMultiBeamFilter(Interpolation itpStrategy,
                                int beamCount,
                                const SamplingMetaData &beamGrid);

    // Throws std::out_of_range outside the list.
    BeamsteeringPatchedModulationFilter *patchedModulationFilter(int index) const;

    void setItpStrategy(Interpolation itpStrategy);
    void setItpGauss(bool on, double pos1, double pos2);
    void setTightenUlf(bool on);

    // Beam i takes gain, delay and phase of the solution's i-th path. Throws
    // std::out_of_range, changing nothing, when the solution has fewer paths than beams.
    void addFilterForFreq(double frequencyHz, const MultiGainDelayPhaseFilter *solution);
    // Beam i takes set i; beams beyond the sets get nothing. Throws std::out_of_range,
    // changing nothing, when there are more sets than beams.
    void addMultiParameterSet(double frequencyHz,
                              const std::vector<ProfileDelayPhaseParameterSet> &sets);

    // The members of filters, typed; same objects, same order.
    std::vector<std::shared_ptr<BeamsteeringPatchedModulationFilter>> beams;
};

} // namespace Lzk
