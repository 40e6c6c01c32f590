#include "binaryconverter.h"

#include "abstractbinarymapperfactory.h"
#include "abstractpresetpreprocessor.h"
#include "binaryerrors.h"
#include "genericbinaryfile.h"
#include "presetbinaryfilemapperinterface.h"

#include <base/presettree/dpreset.h>

namespace Lzk {

BinaryConverter::BinaryConverter(const AbstractBinaryMapperFactory *repo, QObject *parent)
    : QObject(parent)
    , m_repo(repo)
{}

QByteArray BinaryConverter::convertPresetToBinary(const DPreset &preset) const
{
    const auto mapper = m_repo->buildBinaryMapperForPresetTypeId(preset.presetTypeId());
    if (!mapper)
        throw TreeExportFailure(QStringLiteral("Unsupported PTI for binary export: %1")
                                    .arg(toInt(preset.presetTypeId())));
    return mapper->binaryFromPreset(preset);
}

QList<QByteArray>
BinaryConverter::preprocAndConvertPresetToBinary(const DPreset &preset,
                                                 const AbstractPresetPreprocessor &preprocessor,
                                                 const DeviceData &deviceData) const
{
    const AbstractPresetPreprocessor::Parts parts = preprocessor.process(preset, deviceData);
    if (parts.empty())
        return {convertPresetToBinary(preset)};
    QList<QByteArray> images;
    images.reserve(qsizetype(parts.size()));
    for (const std::unique_ptr<DPreset> &part : parts)
        images.append(convertPresetToBinary(*part));
    return images;
}

std::unique_ptr<DPreset> BinaryConverter::buildPresetFromBinary(const QByteArray &image) const
{
    const PresetTypeId id = extractPresetTypeId(image);
    const auto mapper = m_repo->buildBinaryMapperForPresetTypeId(id);
    if (!mapper)
        throw TreeImportFailure(
            QStringLiteral("Preset has unsupported type id: %1").arg(toInt(id)));
    return mapper->presetFromBinary(image);
}

std::unique_ptr<DPreset>
BinaryConverter::buildAndMergePresetFromBinaries(const QList<QByteArray> &images,
                                                 const AbstractPresetPreprocessor &preprocessor,
                                                 const DeviceData &deviceData) const
{
    AbstractPresetPreprocessor::Parts parts;
    parts.reserve(size_t(images.size()));
    for (const QByteArray &image : images)
        parts.push_back(buildPresetFromBinary(image));
    return preprocessor.unprocess(std::move(parts), deviceData);
}

QByteArray BinaryConverter::patchRawPresetName(const QByteArray &image, const QString &name) const
{
    const PresetTypeId id = extractPresetTypeId(image);
    const auto mapper = m_repo->buildBinaryMapperForPresetTypeId(id);
    if (!mapper)
        throw TreeImportFailure(
            QStringLiteral("Patch name failed: PTI %1 unsupported").arg(toInt(id)));
    return mapper->patchPresetName(image, name);
}

PresetTypeId BinaryConverter::extractPresetTypeId(const QByteArray &image)
{
    const GenericBinaryFile file(image);
    return file.fileBlock().presetTypeId();
}

} // namespace Lzk
