#pragma once

#include "daampaddressschemer.h"
#include "daampblocks.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

namespace Lzk {
class TreeItem;
}

namespace DAAmpBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Amplifier-definition presets (preset type 4002) to and from their image.
class PresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                     public Lzk::BinaryMapperBase
{
public:
    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Throws TreeExportFailure for counts the definition or the image cannot hold.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

    void readOpMode(Lzk::TreeItem &item, OperationModeBlock mode, Lzk::FileBlock header) const;
    void readInput(Lzk::TreeItem &item, InputBlock input) const;
    void readOutput(Lzk::TreeItem &item, OutputBlock output) const;
    void readPowerSupply(Lzk::TreeItem &item, PowerSupplyBlock supply) const;

    void writeOpMode(const Lzk::TreeItem &item, OperationModeBlock mode) const;
    void writeInput(const Lzk::TreeItem &item, InputBlock input) const;
    void writeOutput(const Lzk::TreeItem &item, OutputBlock output) const;
    void writePowerSupply(const Lzk::TreeItem &item, PowerSupplyBlock supply) const;

private:
    int nPowerCharacteristics() const;
};

} // namespace DAAmpBin
