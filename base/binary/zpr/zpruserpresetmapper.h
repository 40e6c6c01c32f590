#pragma once

#include "zprpresetmapper.h"

namespace ZprBin {

// Maps ZPR user presets (type 6501) to ZPR images and back. Filters that the base preset marks
// special get their biquad sections, sized by the base filter's maximum order; the base preset
// comes from the user preset's context ("context" / "base-preset").
class UserPresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                         public Lzk::BinaryMapperBase
{
public:
    explicit UserPresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Refuses with TreeExportFailure an output whose EQs and special filter sections exceed
    // its 32 biquads, and a base output with more special filters than the user output has
    // filters.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

    void writeZprOutput(const Lzk::DPreset &preset,
                        const Lzk::TIAddr &address,
                        OutputBlock &block) const;
    // Sections of one user filter, sized by its base filter, from biquad `first` on; returns
    // how many it took.
    int writeFilterBiquads(const Lzk::TreeItem &userFilter,
                           const Lzk::TreeItem &baseFilter,
                           OutputBlock &block,
                           int first) const;
};

} // namespace ZprBin
