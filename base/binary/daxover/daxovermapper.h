#pragma once

#include "daxoveraddressschemer.h"
#include "daxoverblocks.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

namespace Lzk {
class TreeItem;
}

namespace DAXoverBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Converts DA crossover presets (preset type 4000) to and from their image.
class PresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                     public Lzk::BinaryMapperBase
{
public:
    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Throws TreeExportFailure for a preset the image cannot hold: FIRs beyond the 16-bit
    // lengths, more biquads than an output's slots or a band limiter's, more filters or band
    // limiters than the layout reserves.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

private:
    void checkOutputFits(const Lzk::TreeItem &output) const;
    void writeOutput(const Lzk::TreeItem &output, OutputBlock block, double samplerateHz) const;
    void writeFilterSections(const Lzk::TreeItem &output,
                             const OutputBlock &block,
                             double samplerateHz) const;
    void readOutput(Lzk::TreeItem &output, const OutputBlock &block, int nBiquads) const;
};

} // namespace DAXoverBin
