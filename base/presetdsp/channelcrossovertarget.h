#pragma once

#include <base/dsp/crossover/crossovertarget.h>
#include <base/dsp/filters/filter.h>
#include <base/presettree/tiaddr.h>

#include <QPointer>

#include <memory>

namespace Lzk {

class DPreset;

// The crossover target of one output channel of a developer preset: the band of its
// crossover-fir item (high and low pass) times the item's active EQs, optionally corrected
// for the overlap with the neighbouring channels, times a global target. Configured on the
// preset's thread; afterwards valueAt reads only the filters built then and may run on any
// thread.
class ChannelCrossoverTarget final : public CrossoverTarget
{
public:
    // address names the channel's crossover-fir item; throws the preset tree's errors for a
    // missing item or child.
    ChannelCrossoverTarget(const DPreset *preset, const TIAddr &address);

    // share of the difference between the ideal summed band and the sum of both channels'
    // magnitudes that this channel takes on.
    void compensateLowerNeighbour(const TIAddr &neighbourAddress, double share);
    void compensateHigherNeighbour(const TIAddr &neighbourAddress, double share);
    void setGlobalTarget(std::shared_ptr<const Filter> target);

    std::complex<double> valueAt(double omega) const override;
    double lowerFrequency() const override { return m_lowerEdge; }
    double upperFrequency() const override { return m_upperEdge; }

private:
    void setNeighbour(const TIAddr &neighbourAddress,
                      bool isLower,
                      std::shared_ptr<const Filter> &neighbourFilter,
                      std::shared_ptr<const Filter> &sumReference) const;

    QPointer<const DPreset> m_preset;
    TIAddr m_address;
    std::shared_ptr<const Filter> m_ownFilter;
    std::shared_ptr<const Filter> m_higherNeighbourFilter;
    std::shared_ptr<const Filter> m_lowerNeighbourFilter;
    std::shared_ptr<const Filter> m_higherSumReference;
    std::shared_ptr<const Filter> m_lowerSumReference;
    std::shared_ptr<const Filter> m_globalTarget;
    double m_lowerEdge = 20.0; // Hz
    double m_upperEdge = 20.0; // Hz
    double m_higherRatio = -1.0;
    double m_lowerRatio = -1.0;
};

} // namespace Lzk
