#pragma once

#include <base/device/deviceenums.h>

#include <QList>

namespace Lzk {
class Device;
class DeviceData;
class DeviceDataExtension;
class PresetDescription;
} // namespace Lzk

namespace Lzl {

// The user's input choice reported in the first component's extension; Off without one.
Lzk::UserInputType activeInputId(const Lzk::DeviceDataExtension &extension);
// Off for a null device.
Lzk::UserInputType activeInputIdForDevice(const Lzk::Device *device);

struct GainAndMute
{
    double gainDb = 0.0;
    bool mute = false;

    friend bool operator==(const GainAndMute &, const GainAndMute &) = default;
};

// The master gain and mute the device reports, the gain decoded with the description's item
// type "gain". Without the record, 0 dB unmuted and a warning.
GainAndMute gainAndMuteForDevice(const Lzk::Device *device,
                                 const Lzk::PresetDescription *description);

// The inputs the device offers, by device type and hardware-feature bits.
QList<Lzk::Inputtype> supportedInputTypes(const Lzk::DeviceData &device);

} // namespace Lzl
