#include "beamsteeringmultibeamfilter.h"

#include "multigaindelayphasefilter.h"

#include <stdexcept>
#include <string>

namespace Lzk {

BeamsteeringMultiBeamFilter::BeamsteeringMultiBeamFilter(Interpolation itpStrategy,
                                                         int beamCount,
                                                         const SamplingMetaData &beamGrid)
    : ParallelFilter(SamplingMetaData::standard(48000.0))
{
    for (int i = 0; i < beamCount; ++i) {
        auto beam = std::make_shared<BeamsteeringPatchedModulationFilter>(itpStrategy, beamGrid);
        filters.push_back(beam);
        beams.push_back(std::move(beam));
    }
}

BeamsteeringPatchedModulationFilter *
BeamsteeringMultiBeamFilter::patchedModulationFilter(int index) const
{
    if (index < 0 || std::size_t(index) >= beams.size())
        throw std::out_of_range("BeamsteeringMultiBeamFilter: no beam " + std::to_string(index)
                                + " of " + std::to_string(beams.size()));
    return beams[std::size_t(index)].get();
}

void BeamsteeringMultiBeamFilter::setItpStrategy(Interpolation itpStrategy)
{
    for (const auto &beam : beams)
        beam->itpStrategy = itpStrategy;
}

void BeamsteeringMultiBeamFilter::setItpGauss(bool on, double pos1, double pos2)
{
    for (const auto &beam : beams) {
        beam->itpGauss = on;
        beam->gaussPos1 = pos1;
        beam->gaussPos2 = pos2;
    }
}

void BeamsteeringMultiBeamFilter::setTightenUlf(bool on)
{
    for (const auto &beam : beams)
        beam->setTightenUlf(on);
}

void BeamsteeringMultiBeamFilter::addFilterForFreq(double frequencyHz,
                                                   const MultiGainDelayPhaseFilter *solution)
{
    if (!solution)
        throw std::invalid_argument("BeamsteeringMultiBeamFilter::addFilterForFreq: no solution");
    if (solution->gainDelayPhaseFilters.size() < beams.size())
        throw std::out_of_range("BeamsteeringMultiBeamFilter::addFilterForFreq: "
                                + std::to_string(solution->gainDelayPhaseFilters.size())
                                + " paths for " + std::to_string(beams.size()) + " beams");
    for (std::size_t i = 0; i < beams.size(); ++i) {
        const GainDelayPhaseFilter &path = *solution->gainDelayPhaseFilters[i];
        beams[i]->addGainDelayPhaseForFreq(frequencyHz, path.gain, path.delay, path.phase);
    }
}

void BeamsteeringMultiBeamFilter::addMultiParameterSet(
    double frequencyHz, const std::vector<ProfileDelayPhaseParameterSet> &sets)
{
    if (sets.size() > beams.size())
        throw std::out_of_range("BeamsteeringMultiBeamFilter::addMultiParameterSet: "
                                + std::to_string(sets.size()) + " sets for "
                                + std::to_string(beams.size()) + " beams");
    for (std::size_t i = 0; i < sets.size(); ++i)
        beams[i]->addGaussDelayPhaseForFreq(frequencyHz, sets[i]);
}

} // namespace Lzk
