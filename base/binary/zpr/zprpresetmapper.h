#pragma once

#include "zpraddressschemer.h"
#include "zprblocks.h"
#include "zprchannelfields.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

namespace Lzk {
class TreeItem;
} // namespace Lzk

namespace ZprBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Maps module presets (types 6500 and 6401) to ZPR images and back. Items that the preset's
// description does not define are neither written nor read, so both definitions round-trip.
class PresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                     public Lzk::BinaryMapperBase
{
public:
    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Refuses with TreeExportFailure what the image has no room for: more EQs or filter
    // sections than an output's 32 biquads, more input EQs than reserved, FIR lengths beyond
    // 16 bits.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

    void writeZprOutput(const Lzk::TreeItem &output, OutputBlock &block) const;
    // Sections of one filter from biquad `first` on; returns how many it took.
    int writeFilterBiquads(const Lzk::TreeItem &filter, OutputBlock &block, int first) const;

private:
    void readOutputFromImage(Lzk::TreeItem &output, const OutputBlock &block, int nBiquads) const;
};

} // namespace ZprBin
