#pragma once

#include "jxpresetmapper.h"

namespace JxBin {

// The beam-steering variant of the JX family: the JX layout with 8 output records, beam
// parameters and mount angles in place of the beam-blob text, and an "sls" value. No shipped
// definition carries its items; a repository that offers the variant pairs this mapper with
// the variant's preprocessor, which delivers parts of exactly eight outputs.
class IxoPresetBinaryFileMapper final : public PresetBinaryFileMapper
{
public:
    static constexpr quint8 outputsPerImage = 8;

    using PresetBinaryFileMapper::PresetBinaryFileMapper;

    // Always 8 output records, whatever the preset holds.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    // Refuses more than 8 outputs, and more beams or mount angles than the image holds.
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;
    std::unique_ptr<Lzk::TreeItem> buildTreeFromFile(const Lzk::FileBlock &header,
                                                     const DeviceBlock &device) const override;

    void writeBeam(const Lzk::TreeItem &item, char *record) const;
    void writeHardwareInput(const Lzk::TreeItem &item, char *record) const;

private:
    void readMountAngles(const Lzk::FileBlock &header,
                         const DeviceBlock &device,
                         Lzk::TreeItem &item) const;
    void readBeams(const DeviceBlock &device, Lzk::TreeItem &item) const;
};

} // namespace JxBin
