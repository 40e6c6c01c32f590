#include "channelcrossovertarget.h"

#include "presetfilters.h"

#include <base/core/logging.h>
#include <base/dsp/filters/iirfilter.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tibaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <cmath>
#include <stdexcept>

namespace Lzk {

namespace {

// One side of a crossover-fir item: 0 the high pass, 1 the low pass.
struct CrossoverSide
{
    Characteristic characteristic = Characteristic::Butterworth;
    double frequencyHz = 0.0;
    int order = 0;
    bool active = true;
};

CrossoverSide readSide(const TreeItem &item, int side)
{
    CrossoverSide result;
    const TreeItem *characteristicItem = item.child(u"characteristic", side);
    const TreeItemDescription *description = characteristicItem->description();
    // An enumeration holds its device integer; reading it directly lets an unknown value
    // reach the warning below instead of failing the conversion.
    const int characteristic
        = description->isEnumeration()
              ? characteristicItem->value().toInt()
              : description->binaryValueFromVariant(characteristicItem->value());
    if (characteristic < 0 || characteristic > 3) {
        qCWarning(lcDsp) << "Unknown filter type encountered:" << characteristic;
        result.characteristic = Characteristic::Butterworth;
    } else {
        result.characteristic = static_cast<Characteristic>(characteristic);
    }
    result.frequencyHz = item.childData(u"frequency", side).toDouble();
    result.order = item.childData(u"order", side).toInt();
    if (side == 0)
        result.active = !item.childValueOr<bool>(u"low-pass-only", false);
    return result;
}

std::shared_ptr<SerialFilter>
crossoverFilters(const CrossoverSide &highPass, const CrossoverSide &lowPass, double samplerate)
{
    auto chain = std::make_shared<SerialFilter>();
    const SamplingMetaData grid = SamplingMetaData::standard(samplerate);
    if (highPass.active)
        chain->filters.push_back(std::make_shared<IirFilter>(highPass.frequencyHz,
                                                             Filtertype::HighPass,
                                                             highPass.characteristic,
                                                             highPass.order,
                                                             grid));
    if (lowPass.active)
        chain->filters.push_back(std::make_shared<IirFilter>(
            lowPass.frequencyHz, Filtertype::LowPass, lowPass.characteristic, lowPass.order, grid));
    return chain;
}

struct ChannelChain
{
    std::shared_ptr<SerialFilter> filter;
    CrossoverSide highPass;
    CrossoverSide lowPass;
};

const DPreset &alivePreset(const QPointer<const DPreset> &preset)
{
    if (!preset)
        throw std::logic_error("ChannelCrossoverTarget: the preset is gone");
    return *preset;
}

ChannelChain channelChain(const DPreset &preset, const TIAddr &address)
{
    const double samplerate = readSamplerate(&preset);
    const TreeItem *item = preset.itemForAddress(address);
    ChannelChain result;
    result.highPass = readSide(*item, 0);
    result.lowPass = readSide(*item, 1);
    result.filter = crossoverFilters(result.highPass, result.lowPass, samplerate);
    const QList<TreeItem *> eqs
        = preset.itemsForAddress(TIBAddr{address, "eq", TIBAddr::Wildcard{}});
    for (const TreeItem *eq : eqs) {
        if (eq->childData(u"active", 0).toBool())
            result.filter->filters.push_back(buildFilterFromItem(eq, samplerate));
    }
    return result;
}

// Changes the magnitude of v by the share of what the pair lacks of the reference; the
// phase stays (a reduction beyond |v| turns v round).
std::complex<double> compensate(std::complex<double> v,
                                double omega,
                                const Filter &reference,
                                const Filter &neighbour,
                                double share)
{
    const double lack
        = (std::abs(reference.valueAt(omega)) - (std::abs(v) + std::abs(neighbour.valueAt(omega))))
          * share;
    return v + lack * std::polar(1.0, std::arg(v));
}

} // namespace

ChannelCrossoverTarget::ChannelCrossoverTarget(const DPreset *preset, const TIAddr &address)
    : m_preset(preset)
    , m_address(address)
{
    const ChannelChain own = channelChain(alivePreset(m_preset), m_address);
    m_ownFilter = own.filter;
    m_lowerEdge = own.highPass.active ? own.highPass.frequencyHz : 20.0;
    m_upperEdge = own.lowPass.frequencyHz;
}

void ChannelCrossoverTarget::compensateLowerNeighbour(const TIAddr &neighbourAddress, double share)
{
    setNeighbour(neighbourAddress, true, m_lowerNeighbourFilter, m_lowerSumReference);
    m_lowerRatio = share;
}

void ChannelCrossoverTarget::compensateHigherNeighbour(const TIAddr &neighbourAddress, double share)
{
    setNeighbour(neighbourAddress, false, m_higherNeighbourFilter, m_higherSumReference);
    m_higherRatio = share;
}

void ChannelCrossoverTarget::setNeighbour(const TIAddr &neighbourAddress,
                                          bool isLower,
                                          std::shared_ptr<const Filter> &neighbourFilter,
                                          std::shared_ptr<const Filter> &sumReference) const
{
    const DPreset &preset = alivePreset(m_preset);
    const ChannelChain neighbour = channelChain(preset, neighbourAddress);
    const TreeItem *own = preset.itemForAddress(m_address);
    const double samplerate = readSamplerate(&preset);
    // The two channels together should cover the band from the lower one's high pass to
    // the higher one's low pass.
    sumReference = isLower ? crossoverFilters(neighbour.highPass, readSide(*own, 1), samplerate)
                           : crossoverFilters(readSide(*own, 0), neighbour.lowPass, samplerate);
    neighbourFilter = neighbour.filter;
}

void ChannelCrossoverTarget::setGlobalTarget(std::shared_ptr<const Filter> target)
{
    m_globalTarget = std::move(target);
}

std::complex<double> ChannelCrossoverTarget::valueAt(double omega) const
{
    std::complex<double> v = m_ownFilter->valueAt(omega);
    if (m_lowerNeighbourFilter)
        v = compensate(v, omega, *m_lowerSumReference, *m_lowerNeighbourFilter, m_lowerRatio);
    if (m_higherNeighbourFilter)
        v = compensate(v, omega, *m_higherSumReference, *m_higherNeighbourFilter, m_higherRatio);
    if (m_globalTarget)
        v *= m_globalTarget->valueAt(omega);
    if (std::isnan(v.real()))
        return {0.0, 0.0};
    return v;
}

} // namespace Lzk
