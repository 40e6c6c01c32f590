#pragma once

#include <base/binary/trivialpresetpreprocessor.h>

namespace Lzk {
class DeviceConfigRepo;
}

namespace Ixo {

// Cuts a preset into parts of exactly eight outputs, one per DSP component, optionally after
// reversing the output order (bit 0 of the device's generic flags). Merging is the trivial one.
class PresetPreprocessor final : public Lzk::TrivialPresetPreprocessor
{
public:
    explicit PresetPreprocessor(const Lzk::DeviceConfigRepo *repo);

    Parts process(const Lzk::DPreset &preset, const Lzk::DeviceData &deviceData) const override;
    // Output i becomes output count - 1 - i.
    void flipOutputs(Lzk::DPreset &preset) const;
    // Slots without a source output get a new muted output; outputs beyond 8 * nParts are
    // dropped.
    Parts split(const Lzk::DPreset &preset, int nParts) const;

private:
    const Lzk::DeviceConfigRepo *m_repo; // not owned
};

} // namespace Ixo
