#pragma once

#include <base/core/firmwareversionnumber.h>
#include <base/device/devicespecmini.h>

// The device models of the DSP-amplifier platform (device types 176 and 177).
namespace DAGlobalBin {

// Built on first use.
const Lzk::DeviceSpecMini &Spec4A4C();
const Lzk::DeviceSpecMini &Spec4A8C();
const Lzk::DeviceSpecMini &SpecJX104D();
const Lzk::DeviceSpecMini &SpecVid31Amp();
const Lzk::DeviceSpecMini &SpecKT3Prototype();
const Lzk::DeviceSpecMini &SpecZarvo2025();

// First firmware of the platform that erases custom controllers and resets live data.
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareSpecialReset{0, 103, 1, 0};

} // namespace DAGlobalBin
