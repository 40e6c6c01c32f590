#include "presetfilters.h"

#include "filteritems.h"

#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <QList>

#include <cmath>
#include <numbers>
#include <vector>

namespace Lzk {

namespace {

// Millimetres per second at the speed of sound the delay editors use.
constexpr double s_speedOfSoundMmPerS = 343214.622682568;

bool isActive(const TreeItem &item)
{
    return item.childData(u"active", 0).toBool();
}

} // namespace

double readSamplerate(const DPreset *preset)
{
    const TIAddr address{"device", "samplerate"};
    if (!preset || !preset->hasAddress(address))
        return 48000.0;
    return preset->readValue(address).toDouble();
}

std::unique_ptr<BiquadFilter> buildFilterFromEqItem(const TreeItem *eqItem, double samplerate)
{
    const Eqtype type = readEqtype(*eqItem, 0);
    const double frequency = eqItem->childData(u"frequency", 0).toDouble();
    const double gain = eqItem->childData(u"gain", 0).toDouble();
    const double quality = eqItem->childData(u"quality", 0).toDouble();
    return std::make_unique<BiquadFilter>(frequency,
                                          type,
                                          quality,
                                          gain,
                                          SamplingMetaData::standard(samplerate),
                                          BiquadFilter::DefaultCoeffs);
}

std::unique_ptr<IirFilter> buildFilterFromFilterItem(const TreeItem *filterItem, double samplerate)
{
    const Filtertype type = readFilterType(*filterItem, 0);
    const double frequency = filterItem->childData(u"frequency", 0).toDouble();
    const TreeItem *characteristicItem = filterItem->child(u"characteristic", 0);
    const int characteristic
        = characteristicItem->description()->binaryValueFromVariant(characteristicItem->value());
    const int order = filterItem->childData(u"order", 0).toInt();
    return std::make_unique<IirFilter>(frequency,
                                       type,
                                       static_cast<Characteristic>(characteristic),
                                       order,
                                       SamplingMetaData::standard(samplerate));
}

std::unique_ptr<Filter> buildFilterFromItem(const TreeItem *item, double samplerate)
{
    if (!isActive(*item))
        return std::make_unique<BypassFilter>(SamplingMetaData::standard(48000.0));
    if (item->xmlTag() == u"eq")
        return buildFilterFromEqItem(item, samplerate);
    return buildFilterFromFilterItem(item, samplerate);
}

std::unique_ptr<GainDelayPhaseFilter> buildGainDelayPhaseFilterFromItem(const TreeItem *channelItem,
                                                                        double samplerate)
{
    double delaySeconds = 0.0;
    if (const TreeItem *delay = channelItem->childOrNull(u"delay", 0)) {
        delaySeconds = delay->value().toDouble() / samplerate;
    } else if (const TreeItem *withUnit = channelItem->childOrNull(u"delay-with-unit", 0)) {
        const double number = withUnit->childData(u"delay-num", 0).toDouble();
        const bool inMilliseconds = withUnit->childData(u"delay-unit", 0).toInt() == 0;
        delaySeconds = inMilliseconds ? number / 1000.0 : number / s_speedOfSoundMmPerS;
    }
    const TreeItem *gainItem = channelItem->childOrNull(u"gain", 0);
    const double gainDb = gainItem ? gainItem->value().toDouble() : 0.0;
    const TreeItem *inversion = channelItem->childOrNull(u"phase-inversion", 0);
    const double phase = inversion && inversion->value().toBool() ? std::numbers::pi : 0.0;
    return std::make_unique<GainDelayPhaseFilter>(
        SamplingMetaData::standard(samplerate), delaySeconds, std::pow(10.0, gainDb / 20.0), phase);
}

std::unique_ptr<SerialFilter> buildFilterForChannel(const TreeItem *channelItem, double samplerate)
{
    auto chain = std::make_unique<SerialFilter>(SamplingMetaData::standard(48000.0));
    const QList<TreeItem *> eqs = channelItem->childrenByXmlTag(u"eq");
    for (const TreeItem *eq : eqs) {
        if (isActive(*eq))
            chain->filters.push_back(buildFilterFromEqItem(eq, samplerate));
    }
    const QList<TreeItem *> filters = channelItem->childrenByXmlTag(u"filter");
    for (const TreeItem *filter : filters) {
        if (isActive(*filter))
            chain->filters.push_back(buildFilterFromFilterItem(filter, samplerate));
    }
    chain->filters.push_back(buildGainDelayPhaseFilterFromItem(channelItem, samplerate));
    return chain;
}

void writeBiquadFilterToItem(const BiquadFilter *filter, TreeItem *eqItem)
{
    writeBiquadParamExtToItem({filter->param(), true}, eqItem);
}

void writeIirFilterToItem(const IirFilter *filter, TreeItem *filterItem)
{
    filterItem->setChildData(u"order", static_cast<unsigned>(filter->order()));
    filterItem->setChildData(u"filtertype", static_cast<int>(filter->filtertype()));
    filterItem->setChildData(u"characteristic", static_cast<int>(filter->characteristic()));
    filterItem->setChildData(u"frequency", filter->frequency());
    filterItem->setChildData(u"active", true);
}

std::unique_ptr<FirFilter> buildFirFilterFromCoeffsItem(const TreeItem *coeffsItem,
                                                        const SamplingMetaData &meta,
                                                        FirFilter::PhaseCharacteristic phase)
{
    const QList<float> stored = coeffsItem->value().value<QList<float>>();
    if (stored.isEmpty())
        return FirFilter::buildBypass(1, meta);
    const std::vector<float> coeffs(stored.crbegin(), stored.crend());
    return FirFilter::fromFirCoeffs(coeffs, meta, phase, {});
}

void setItemCoeffsFromFirFilter(const FirFilter *filter, TreeItem *coeffsItem)
{
    QList<float> stored;
    if (filter) {
        const std::vector<float> &coeffs = filter->getFirCoeffs();
        // The bypass keeps its empty list, which the device images and files already know.
        const bool isUnitImpulse = coeffs.size() == 1 && coeffs.front() == 1.0f;
        if (!isUnitImpulse)
            stored = QList<float>(coeffs.crbegin(), coeffs.crend());
    }
    coeffsItem->setData(QVariant::fromValue(stored));
}

} // namespace Lzk
