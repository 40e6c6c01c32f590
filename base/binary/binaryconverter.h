#pragma once

#include <base/device/deviceids.h>

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace Lzk {

class AbstractBinaryMapperFactory;
class AbstractPresetPreprocessor;
class DPreset;
class DeviceData;
class CusConEqValue;
struct CusConValue;
struct CusConValues;
struct tCusConCtlValueHeader;
enum class CusConCtlType : quint8;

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

    // Custom-controller values, numbers through the EQ editing preset type's descriptions.
    // Writers throw IllegalCusConValue for an EQ the length byte cannot count and the item
    // descriptions' errors for values they cannot convert; readers give nothing on any fault
    // and take what they read off the front of an in/out array.
    QByteArray convertCusConValuesToBinaryPlusHeader(const CusConValues &values) const;
    QByteArray convertCusConValuesToBinary(const QList<CusConValue> &values) const;
    QByteArray convertSingleValueToBinary(const CusConValue &value) const;
    QByteArray convertCusConEqValueToBinary(const CusConEqValue &value) const;
    std::optional<CusConValues>
    buildCusConValuesFromBinaryPlusHeader(const QByteArray &bytes) const;
    std::optional<QList<CusConValue>> buildCusConValuesFromBinary(const QByteArray &bytes) const;
    std::optional<QVariant> checkHeaderAndReadEqParametric(const tCusConCtlValueHeader &header,
                                                           QByteArray &bytes) const;
    // One bare value of the type, through the descriptions of the preset type given.
    std::optional<QVariant> trySplitOffSingleCusConValue(QByteArray &bytes,
                                                         CusConCtlType type,
                                                         PresetTypeId presetTypeId) const;
    std::optional<QVariant> readEqParametric(QByteArray &bytes, int nBands) const;
    // Throws SplitOffParseFailed for a short record and IllegalCusConValue for a bad one; all
    // n records leave the array first.
    CusConEqValue splitOffCusConEqValue(QByteArray &bytes, int nBands) const;

private:
    const AbstractBinaryMapperFactory *m_repo; // not owned
};

} // namespace Lzk
