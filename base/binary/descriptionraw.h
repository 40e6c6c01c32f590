#pragma once

#include <QStringView>
#include <QVariant>

namespace Lzk {

class PresetDescription;

// Device integers of values that live outside a preset tree (custom-controller values, device
// data extensions), converted through the description of their item tag.
namespace Bin {

// The device integer of the item `tag` for value, clamped to an unsigned field of `bits` bits
// with a warning naming the item rather than wrapped. Throws Exception when the description
// lacks the tag, and the description's error for a value it cannot convert.
quint32 rawFromDescription(const PresetDescription &description,
                           QStringView tag,
                           const QVariant &value,
                           int bits);
// (raw - offset) / factor of the item `tag`; throws Exception when the description lacks it.
double valueFromDescription(const PresetDescription &description, QStringView tag, quint32 raw);

} // namespace Bin
} // namespace Lzk
