#pragma once

#include <base/core/exception.h>
#include <base/presetlists/presetinfolist.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/tibaddr.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Lzk {
class DPreset;
} // namespace Lzk

namespace Lzl {

// Logic of ZPR user presets (type 6501): a user preset holds only the end user's changes to a
// base preset (type 6500) on the device. The base preset marks with "is-special" the EQ bands,
// filters and outputs the user may change; the k-th special item of a base channel is the k-th
// item of that tag in the same user channel. The functions keep no state and change presets in
// place without rolling back when they throw.
namespace Pup {

class UserPresetError : public Lzk::Exception
{
public:
    explicit UserPresetError(const QString &message);
};

// Plain values copied one to one between user preset and base preset.
const Lzk::TIBAddr &userValueAddrs();
// Every input and output.
const Lzk::TIBAddr &channelAddrs();
// Copied between an output and its base output when the base output's limiters are
// user-configurable.
const QStringList &outputLoadTags();
const QStringList &peakLimiterTags();
const QStringList &rmsLimiterTags();

// The reference to the base preset: its name and the index byte of its place in the device's
// preset list. Flag and bank are not stored and read back as 0.
void setPresetReference(Lzk::DPreset *userPreset, const QString &baseName, int baseIndex);
// Throws ChildNotFoundError for a preset without the reference.
Lzk::PresetInfoList::Index basePresetIndex(const Lzk::DPreset *userPreset);

// Resizes inputs, stereo links, EQ bands, filters and output limiters of the user preset after
// the base preset's flags and sets each output's "active" to its base output's "is-special".
// Values of kept children stay; restoreDefaultValues brings them in line.
void adaptStructureToBasePreset(Lzk::DPreset *userPreset, const Lzk::DPreset *basePreset);
// Empty when the user preset fits the base preset, else the first mismatch.
QString verifyStructureCompatible(const Lzk::DPreset *userPreset, const Lzk::DPreset *basePreset);

// Resets the user preset to the base preset's values: name, stereo links, input and output
// values, the special EQ bands and filters and, where configurable, the output limiters.
// Throws UserPresetError when the channel counts or special item counts do not fit.
void restoreDefaultValues(Lzk::DPreset *userPreset, const Lzk::DPreset *basePreset);

// The inverse of restoreDefaultValues: the user preset's values onto its base preset, as the
// device plays a recalled user preset. Throws UserPresetError like restoreDefaultValues.
void applyToBasePreset(const Lzk::DPreset *userPreset, Lzk::DPreset *basePreset);

// The device's EQ slots a user filter (channel address + filter[n]) occupies: after the
// channel's EQ bands, each special base filter takes (max-order + 1) / 2 slots. Empty without
// base preset in the user preset's context or without special base filter n.
QList<int> biquadIndicesForFilter(const Lzk::DPreset *userPreset, const Lzk::TIAddr &filter);

// "Preset yy-MM-dd HH:mm" in local time; fits a preset name.
QString dateTimeBasedPresetNamingSuggestion();
QString dateTimeBasedPresetNamingSuggestion(const QDateTime &when);

} // namespace Pup

} // namespace Lzl
