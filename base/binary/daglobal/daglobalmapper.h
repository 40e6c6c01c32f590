#pragma once

#include "daglobaladdressschemer.h"
#include "daglobalblocks.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

namespace Lzk {
class TreeItem;
}

namespace DAGlobalBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Converts DA global presets (preset type 4001) to and from their image.
class PresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                     public Lzk::BinaryMapperBase
{
public:
    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // The image holds one input record per output; a preset with more inputs than outputs,
    // or an input with more EQs than its slots, throws TreeExportFailure.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

private:
    void writeInput(const Lzk::TreeItem &input, InputBlock block, bool inUse) const;
    void readInput(Lzk::TreeItem &input, const InputBlock &block, int nBiquads) const;
};

} // namespace DAGlobalBin
