#include "multigaindelayphasefilter.h"

#include "beamsteeringpatchedmodulationfilter.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Lzk {

MultiGainDelayPhaseFilter::MultiGainDelayPhaseFilter(const SamplingMetaData &grid)
    : ParallelFilter(grid)
{}

void MultiGainDelayPhaseFilter::addGainDelayPhaseFilter(
    const std::shared_ptr<GainDelayPhaseFilter> &filter)
{
    filters.push_back(filter);
    gainDelayPhaseFilters.push_back(filter);
}

void MultiGainDelayPhaseFilter::addParameterSet(const ProfileDelayPhaseParameterSet &set,
                                                double pos1,
                                                double pos2)
{
    const double d1 = pos1 - set.centre1;
    const double d2 = pos2 - set.centre2;
    const double gain = set.gain * std::exp(-d1 * d1 * set.sharpness1 - d2 * d2 * set.sharpness2);
    addGainDelayPhaseFilter(std::make_shared<GainDelayPhaseFilter>(
        SamplingMetaData::standard(48000.0), set.delay, gain, set.phi0));
}

GainDelayPhaseFilter *MultiGainDelayPhaseFilter::gainDelayPhaseFilter(int index) const
{
    if (index < 0 || std::size_t(index) >= gainDelayPhaseFilters.size())
        throw std::out_of_range("MultiGainDelayPhaseFilter: no filter " + std::to_string(index)
                                + " of " + std::to_string(gainDelayPhaseFilters.size()));
    return gainDelayPhaseFilters[std::size_t(index)].get();
}

} // namespace Lzk
