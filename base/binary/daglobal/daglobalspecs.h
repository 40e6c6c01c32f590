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

// Hardware-feature bits a simulated device of the spec reports: Dante (bit 0), Dante 5 to 8
// (bit 1), four-channel Dante sums (bit 2), no AES (bit 3), no analog (bit 4).
quint32 defaultHwFeat(const Lzk::DeviceSpecMini &spec);

// First firmware of the platform that erases custom controllers and resets live data.
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareSpecialReset{0, 103, 1, 0};

} // namespace DAGlobalBin

namespace Lzk {

namespace Amp2 {
// Logical channels (and device outputs) of an Amp2 device model; 0 for a spec that is none.
int nChannelsForDeviceSpec(const DeviceSpecMini &spec);
} // namespace Amp2

// The most power-amplifier instances ("amp" items) a DA global preset of the spec carries:
// the two Ovix models drive one amplifier of four channels, the other models of device type
// 176 have theirs built in, and type 177 one instance per channel.
int maxAmpCount(const DeviceSpecMini &spec);

} // namespace Lzk
