#pragma once

#include "binaryerrors.h"
#include "presetbinaryfilemapperinterface.h"

#include <base/core/logging.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemerror.h>

#include <memory>

namespace Lzk {

// The conversion steps every family shares; File is the family's ExtendedBinaryFile. A family
// supplies its layout, an empty preset and the two directions of mapping.
template <typename File>
class AbstractPresetBinaryFileMapper : public PresetBinaryFileMapperInterface
{
public:
    using Schemer = typename File::Schemer;
    using DeviceBlock = typename File::DeviceBlock;

    std::unique_ptr<DPreset> presetFromBinary(const QByteArray &image) const override
    {
        std::unique_ptr<DPreset> preset = createDevicePreset();
        const File file(image);
        try {
            mapFileToPreset(*preset, file);
        } catch (const TreeItemError &error) {
            qCWarning(lcBinary) << "Failed to read binary:" << error.message();
            throw TreeImportFailure(QStringLiteral("Failed to build tree."));
        }
        return preset;
    }

    QByteArray binaryFromPreset(const DPreset &preset) const override
    {
        const Schemer schemer = schemerForPreset(preset);
        File file(schemer);
        mapPresetToFile(preset, file);
        file.writePartialCrc(schemer.partialCrcLength());
        return file.bytes();
    }

    QByteArray patchPresetName(const QByteArray &image, const QString &name) const override
    {
        File file(image);
        file.deviceBlock().setName(name);
        return file.bytes();
    }

    virtual Schemer schemerForPreset(const DPreset &preset) const = 0;
    virtual std::unique_ptr<DPreset> createDevicePreset() const = 0;
    virtual void mapFileToPreset(DPreset &preset, const File &file) const = 0;
    virtual void mapPresetToFile(const DPreset &preset, File &file) const = 0;
};

} // namespace Lzk
