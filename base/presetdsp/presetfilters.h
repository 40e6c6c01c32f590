#pragma once

#include <base/dsp/filters/biquadfilter.h>
#include <base/dsp/filters/filter.h>
#include <base/dsp/filters/iirfilter.h>
#include <base/dsp/fir/firfilter.h>

#include <memory>

namespace Lzk {

class DPreset;
class TreeItem;

// Filters built from the items of a preset and written back into them. Filters are built on
// the standard grid of the sample rate given; the readers throw the preset tree's errors for
// a missing child or an enumeration value out of range.

// The preset's device/samplerate as double; 48000 for a null preset or one without it.
double readSamplerate(const DPreset *preset);

// The biquad of an EQ item; its "active" child is not looked at.
std::unique_ptr<BiquadFilter> buildFilterFromEqItem(const TreeItem *eqItem, double samplerate);
// The crossover high or low pass of a filter item; its "active" child is not looked at.
std::unique_ptr<IirFilter> buildFilterFromFilterItem(const TreeItem *filterItem, double samplerate);
// An "eq" item as biquad, any other as crossover filter; an inactive item as a bypass on the
// 48 kHz standard grid, whatever the sample rate.
std::unique_ptr<Filter> buildFilterFromItem(const TreeItem *item, double samplerate);
// The channel's delay ("delay" in samples, or "delay-with-unit" in ms or mm), gain and
// polarity; missing children count as neutral.
std::unique_ptr<GainDelayPhaseFilter> buildGainDelayPhaseFilterFromItem(const TreeItem *channelItem,
                                                                        double samplerate);
// The active EQs in child order, then the active crossover filters, then gain, delay and
// polarity, in a chain on the 48 kHz standard grid.
std::unique_ptr<SerialFilter> buildFilterForChannel(const TreeItem *channelItem, double samplerate);

// A FIR from a coefficient item, which stores the taps last first; an empty list gives the
// one-tap bypass on meta.
std::unique_ptr<FirFilter> buildFirFilterFromCoeffsItem(const TreeItem *coeffsItem,
                                                        const SamplingMetaData &meta,
                                                        FirFilter::PhaseCharacteristic phase);
// Writers; each sets its children one after the other, so a missing child throws at that
// child with the ones before it already written.
void writeBiquadFilterToItem(const BiquadFilter *filter, TreeItem *eqItem);
void writeIirFilterToItem(const IirFilter *filter, TreeItem *filterItem);
// Stores the taps last first. A null filter, one without taps and the one-tap unit impulse
// store the empty list, which reads back as that bypass; any other single tap is stored, so
// that it reads back as itself.
void setItemCoeffsFromFirFilter(const FirFilter *filter, TreeItem *coeffsItem);

} // namespace Lzk
