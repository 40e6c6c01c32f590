#pragma once

#include <base/binary/abstractpresetpreprocessor.h>

namespace Lzk {
class DeviceConfigRepo;
class TIAddr;
} // namespace Lzk

namespace JxBin {

// Splits a preset into one part per DSP component of the device, dividing the outputs by the
// context's "out-division", and merges the parts read back from the components.
class PresetPreprocessor final : public Lzk::AbstractPresetPreprocessor
{
public:
    explicit PresetPreprocessor(const Lzk::DeviceConfigRepo *repo);

    // Empty for a device with at most one component. Throws PresetIncompatible when the
    // out-division names another number of components than the device has.
    Parts process(const Lzk::DPreset &preset, const Lzk::DeviceData &deviceData) const override;
    // One part per out-division entry; inputs and settings are copied whole into every part.
    Parts split(const Lzk::DPreset &preset) const;
    // One part comes back itself; several give a new preset with the outputs of all parts in
    // order and the settings of the first. Either way the result gets a new context whose
    // out-division holds the parts' output counts. Throws PresetUnprocessingError.
    std::unique_ptr<Lzk::DPreset> unprocess(Parts parts,
                                            const Lzk::DeviceData &deviceData) const override;

    // The component index item of presets that have one (absent in the JX definition).
    static const Lzk::TIAddr &componentIndexAddress();

private:
    const Lzk::DeviceConfigRepo *m_repo; // not owned
};

} // namespace JxBin
