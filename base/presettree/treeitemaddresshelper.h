#pragma once

#include "dpreset.h"
#include "tiaddr.h"
#include "tibaddr.h"

#include <base/device/deviceenums.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace Lzk {

class TreeItem;

// The standard channel addresses, counts, guarded reads and writes, and copies between
// presets that most users of presets share.
namespace TreeItemAddressHelper {

// /device[0]/input[i] and /device[0]/output[i].
TIAddr in(int i);
TIAddr out(int i);
// Every input, then every output.
TIBAddr allChannels();

// These walk with ChildNotFoundError for a missing item.
int nInputs(const DPreset *preset);
int nOutputs(const DPreset *preset);
QString readPresetName(const DPreset *preset);

// -1 without /device[0]/n-units[0].
int nUnits(const DPreset *preset);
// The device integer of the item; 0 for a null preset or a preset without the item.
Samplerate readSamplerateEnum(const DPreset *preset);
XoverType readXoverType(const DPreset *preset);
// Null for a null preset and for the empty address (never the root item).
TreeItem *itemOrNull(const DPreset *preset, const TIAddr &address);

QList<QVariant> readList(const DPreset *preset, const TIBAddr &patterns);
// Values that do not convert read as T().
template <typename T> QList<T> readList(const DPreset *preset, const TIBAddr &patterns)
{
    QList<T> result;
    const QList<TreeItem *> items = preset->itemsForAddress(patterns);
    result.reserve(items.size());
    for (const TreeItem *item : items)
        result.append(item->value().value<T>());
    return result;
}
QList<int> readIntList(const DPreset *preset, const TIBAddr &patterns);
// Stops at the first value the predicate accepts.
bool isAny(const DPreset *preset,
           const TIBAddr &patterns,
           const std::function<bool(const QVariant &)> &predicate);
// Both presets name the same addresses and hold identical values there.
bool isIdWithRespectToAddrs(const DPreset *a, const DPreset *b, const TIBAddr &patterns);

// Writes without cleaning. tryWrite returns whether the address exists, not whether the
// value changed.
bool tryWrite(DPreset *preset, const TIAddr &address, const QVariant &value);
void writeBatch(DPreset *preset, const TIBAddr &patterns, const QVariant &value);
void removeAddr(DPreset *preset, const TIAddr &address);
// Replaces the target item's children of the tag by copies of the source item's.
void copyItems(const DPreset *source,
               const TIAddr &sourceAddress,
               DPreset *target,
               const TIAddr &targetAddress,
               const QString &tag);
// Replaces the items the patterns name in the target by clones of the source's; the copies
// go after their parents' other children. The presets must differ, and the patterns must not
// name an item together with one of its descendants.
void copyItemsB(const DPreset *source, DPreset *target, const TIBAddr &patterns);
// 0: as many source items as target items; 1: fewer (some targets not set); 2: more (not
// everything copied).
int tryCopyItems(const DPreset *source,
                 DPreset *target,
                 const TIBAddr &patterns,
                 const QString &tag);
// Stops at the first failure; earlier writes stay.
void copyValuesB(const DPreset *source, DPreset *target, const TIBAddr &patterns);

} // namespace TreeItemAddressHelper

// The fallback for a null preset, the empty address or an address the preset does not
// have; a value that does not convert reads as T().
template <typename T> T readValueOr(const DPreset *preset, const TIAddr &address, T fallback)
{
    if (!preset || address.isEmpty() || !preset->hasAddress(address))
        return fallback;
    return preset->readValue(address).value<T>();
}

QList<bool> boolValuesForAddress(const DPreset *preset, const TIBAddr &patterns);
// The values of the items the patterns match, in item order, as single-precision floats.
QList<float> floatValuesForAddress(const DPreset *preset, const TIBAddr &patterns);

// For each relative address in order, reads source at sourceBase + it and writes the value
// uncleaned to target at targetBase + it. Stops at the first failure; earlier writes stay.
void copyValuesByRelativeAddrs(const DPreset *source,
                               const TIAddr &sourceBase,
                               DPreset *target,
                               const TIAddr &targetBase,
                               const TIBAddr &relativeAddresses);

} // namespace Lzk
