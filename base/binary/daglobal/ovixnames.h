#pragma once

#include <base/core/firmwareversionnumber.h>

#include <QRegularExpression>

// Name rules and firmware limits of device type 176.
namespace Lzk::Ovix {

// 1 to 22 printable ASCII characters without "*", no blank at either end.
extern const QRegularExpression PresetNameRegExp;
// 1 to 31 printable ASCII characters, no blank at either end.
extern const QRegularExpression DeviceNameRegExp;

// Older firmware does not map every brand of a device-definition upload.
inline constexpr FirmwareVersionNumber MinimumFirmwareFullBrandMapSupport{0, 104, 5, 0};

} // namespace Lzk::Ovix
