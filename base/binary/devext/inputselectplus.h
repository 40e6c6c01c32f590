#pragma once

#include "devicedataextensionrecords.h"

#include <base/device/deviceenums.h>

#include <QByteArray>
#include <QList>

namespace Lzk {

class DeviceDataExtension;
class PresetDescription;

// The input selection with fallbacks a device reports and accepts in its device-data
// extension: present priority levels in order. Gains and thresholds convert through the
// item descriptions of the device's working preset.
class InputSelectPlus
{
public:
    // Switch of an AES input: 110 ohm AES or 75 ohm S/PDIF.
    enum class AesSpdifSwitch : quint8 { Aes = 0, Spdif = 1 };

    InputSelectPlus() = default;
    // Levels not marked present are skipped, so later ones move up.
    explicit InputSelectPlus(const tDeviceDataInputSelectPlusExtension &record);
    // From component 0; no record gives no levels.
    static InputSelectPlus fromDeviceDataExtension(const DeviceDataExtension &extension);

    int nLevels() const { return int(m_levels.size()); }
    double gain(const PresetDescription &description, int level) const;
    double threshold(const PresetDescription &description, int level) const;
    Inputtype inputtype(int level) const;
    AesSpdifSwitch aesSpdifSwitch(int level) const;
    QList<Inputtype> inputtypes() const;

    // Values beyond their 16-bit fields are clamped with a warning. Any number of levels may
    // be added; only the first eight reach the record.
    void addPrioLevel(Inputtype inputtype,
                      double gain,
                      double threshold,
                      const PresetDescription &description,
                      AesSpdifSwitch aesSpdifSwitch);
    // The 66-byte extension item.
    QByteArray buildDeviceDataExt() const;

private:
    QList<tInputSelectPlusLevel> m_levels;
};

} // namespace Lzk
