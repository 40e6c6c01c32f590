#pragma once

#include "devicedataextensionrecords.h"

#include <QByteArray>

namespace Lzk {

class DeviceDataExtension;
class PresetDescription;

// Pilot-tone supervision of a device's inputs, one entry per input kind, as the device-data
// extension carries it.
class PilotTone
{
public:
    // Entry index; a fourth entry exists that nothing sets.
    enum class Inputtype : int { Analog = 0, Aes = 1, Dante = 2 };

    // Four inactive entries of zeros.
    PilotTone() = default;
    explicit PilotTone(const tDeviceDataPilotToneExtension &record);
    // From component 0; no record gives four inactive entries.
    static PilotTone fromDeviceDataExtension(const DeviceDataExtension &extension);

    bool isActive(Inputtype input) const;
    double freq(const PresetDescription &description, Inputtype input) const;
    double threshold(Inputtype input) const; // dBFS, 0 to -255
    // The threshold is stored negated in one byte: one above 0 dBFS or below -255 dBFS is
    // clamped with a warning, as is a frequency beyond its field.
    void set(const PresetDescription &description,
             Inputtype input,
             bool active,
             double frequencyHz,
             double thresholdDbfs);
    // The 18-byte extension item.
    QByteArray buildDeviceDataExt() const;

private:
    const tPilotToneEntry &entry(Inputtype input) const;

    tDeviceDataPilotToneExtension m_record;
};

} // namespace Lzk
