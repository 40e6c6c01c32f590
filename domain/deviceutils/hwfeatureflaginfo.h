#pragma once

#include <base/device/deviceids.h>

#include <QString>

namespace Lzl {

// What one hardware-feature bit of a device family means to the device dialogs.
struct HwFeatureFlagInfo
{
    QString name; // empty for a bit without meaning
    bool visible = false;
    bool readOnly = false;
    // Listed in the hardware summary when set.
    bool inSummary = false;

    friend bool operator==(const HwFeatureFlagInfo &, const HwFeatureFlagInfo &) = default;
};

// The meaning of a hardware-feature bit on device types 176 and 177; an empty answer for
// every other bit and device type.
HwFeatureFlagInfo hwFeatureFlagInfo(Lzk::DeviceTypeId deviceTypeId, int bit);

} // namespace Lzl
