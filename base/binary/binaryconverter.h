#pragma once

#include <base/device/deviceids.h>

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

namespace Lzk {

class AbstractBinaryMapperFactory;
class AbstractPresetPreprocessor;
class DPreset;
class DeviceData;

// Converts presets to and from binary images by preset type, with a new mapper from the
// repository for every call.
class BinaryConverter : public QObject
{
    Q_OBJECT
public:
    explicit BinaryConverter(const AbstractBinaryMapperFactory *repo, QObject *parent = nullptr);

    // Throws TreeExportFailure "Unsupported PTI for binary export: %1" without a mapper.
    QByteArray convertPresetToBinary(const DPreset &preset) const;
    // One image per part the preprocessor splits the preset into (one for an unsplit preset).
    QList<QByteArray>
    preprocAndConvertPresetToBinary(const DPreset &preset,
                                    const AbstractPresetPreprocessor &preprocessor,
                                    const DeviceData &deviceData) const;
    // Throws TreeImportFailure "Preset has unsupported type id: %1" without a mapper.
    std::unique_ptr<DPreset> buildPresetFromBinary(const QByteArray &image) const;
    std::unique_ptr<DPreset>
    buildAndMergePresetFromBinaries(const QList<QByteArray> &images,
                                    const AbstractPresetPreprocessor &preprocessor,
                                    const DeviceData &deviceData) const;
    // Throws TreeImportFailure "Patch name failed: PTI %1 unsupported" without a mapper.
    QByteArray patchRawPresetName(const QByteArray &image, const QString &name) const;

    // The header's preset type id; throws TreeImportFailure below 60 bytes.
    static PresetTypeId extractPresetTypeId(const QByteArray &image);

private:
    const AbstractBinaryMapperFactory *m_repo; // not owned
};

} // namespace Lzk
