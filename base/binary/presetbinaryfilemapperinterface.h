#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace Lzk {

class DPreset;

// Converts presets of one preset type to and from the binary image its device family stores.
// A mapper holds no state between calls; one is made for every conversion.
class PresetBinaryFileMapperInterface
{
public:
    virtual ~PresetBinaryFileMapperInterface();

    // Throws TreeImportFailure; a new preset without parent.
    virtual std::unique_ptr<DPreset> presetFromBinary(const QByteArray &image) const = 0;
    // Throws TreeExportFailure (or the tree's errors); never returns a partial image.
    virtual QByteArray binaryFromPreset(const DPreset &preset) const = 0;
    // Renames the preset inside a copy of the image; header and checksum stay as they are.
    virtual QByteArray patchPresetName(const QByteArray &image, const QString &name) const = 0;
};

} // namespace Lzk
