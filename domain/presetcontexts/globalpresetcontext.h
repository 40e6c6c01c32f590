#pragma once

#include <base/device/devicespecmini.h>
#include <base/presettree/presetcontext.h>

namespace Lzk {
class ModelConfigRepo;
} // namespace Lzk

namespace Lzl {

// Context of Amp2 global presets: the device type, the ADC input level and the amplifier
// channels' gain and DAC level of one device model, from the model configuration with the
// amplifier characteristic of the device type as fallback.
class GlobalPresetContext final : public Lzk::PresetContext
{
    Q_OBJECT
public:
    // The repository is not owned; null reads as one without entries.
    explicit GlobalPresetContext(const Lzk::ModelConfigRepo *modelConfig);

    // Announces "device-type-id" when the type changes, then "adc-in-dbu" when anything does.
    void setDeviceSpecMini(Lzk::DeviceSpecMini spec);

    // Also answers ".../amp-ref[r]/amp-channel[c]/extgain" and ".../dac-out-dbu", which
    // hasAddress does not report.
    QVariant readValue(const Lzk::TIAddr &address) const override;
    bool hasAddress(const Lzk::TIAddr &address) const override;
    Lzk::DeviceSpecMini deviceSpecMini() const override { return m_spec; }

    static Lzk::TIAddr deviceTypeIdAddr();
    static Lzk::TIAddr adcInDbuAddr();

private:
    const Lzk::ModelConfigRepo *m_modelConfig = nullptr; // not owned
    Lzk::DeviceSpecMini m_spec;
};

} // namespace Lzl
