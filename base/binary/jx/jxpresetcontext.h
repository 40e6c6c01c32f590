#pragma once

#include <base/hardware/amplifiercharacteristic.h>
#include <base/presettree/presetcontext.h>

#include <QList>

#include <optional>

namespace JxBin {

// Context of JX and RDMX presets of one device type: its amplifier characteristic, how the
// outputs are divided among the device's DSP components, and the ADC input level. The code
// that builds the context fills the data directly; the context announces no change.
class PresetContext final : public Lzk::PresetContext
{
    Q_OBJECT
public:
    explicit PresetContext(Lzk::DeviceTypeId deviceTypeId);

    // Answers exactly the two-step addresses "context" / "amplifier-characteristic",
    // "device-type-id", "out-division" and "adc-in-dbu", both indexes 0.
    QVariant readValue(const Lzk::TIAddr &address) const override;
    bool hasAddress(const Lzk::TIAddr &address) const override;

    Lzk::AmplifierCharacteristic amplifierCharacteristic;
    // Outputs of each DSP component, in component order.
    QList<int> outDivision;
    // Overrides the characteristic's default when set.
    std::optional<double> adcInDbu;
};

} // namespace JxBin
