#pragma once

#include "rdmxaddressschemer.h"
#include "rdmxblocks.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

namespace Lzk {
class TreeItem;
struct tBiquad;
} // namespace Lzk

namespace RdmxBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Converts presets of the RDMX family (one input, up to 255 outputs) to and from their image.
// Reads images of file versions 1 to 5 and writes version 5.
class PresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                     public Lzk::BinaryMapperBase
{
public:
    static constexpr quint32 fileVersion = 5;
    static constexpr int maxBiquadsPerOutput = 16;
    static constexpr int maxOutputs = 255;
    // Characters of the beam blob, terminating zero included.
    static constexpr int maxBeamBlobLength = 4096;
    static constexpr quint16 offInputtype = 16;

    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Throws TreeExportFailure for a preset the image cannot hold: outputs outside 1 to 255,
    // more than 16 biquads on an output, FIRs of more than 65535 taps together, a beam blob
    // of 4096 characters or more, and counts the layout has no room for.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

    void writeJxCoreOutput(const Lzk::TreeItem &output, OutputBlock &block) const;
    // Biquad slots the filter takes, (order + 1) / 2; an inactive filter takes none.
    int writeFilterBiquads(const Lzk::TreeItem &filter, OutputBlock &block, int firstSlot) const;

private:
    void writeInput(const Lzk::TreeItem &input, InputBlock &block) const;
    void writeComponentSpec(const Lzk::TreeItem &spec, DeviceBlock &device) const;
    void readOutput(Lzk::TreeItem &output,
                    const OutputBlock &block,
                    int nBiquads,
                    quint32 version) const;
    void readComponentSpec(Lzk::TreeItem &spec, const Lzk::tComponentSpecMini &record) const;
};

} // namespace RdmxBin
