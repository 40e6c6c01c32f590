#include "modelinfo.h"

#include "devicedata.h"
#include "devicedataextension.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>


namespace Lzk {

namespace {

constexpr qsizetype nameOffset = 2;
constexpr qsizetype nameLength = 24;
constexpr qsizetype modelIdOffset = 26;

} // namespace

QString modelNameFromRecord(QByteArrayView record)
{
    // A record that is present has a name, if only an empty one: never a null string.
    QString name(QLatin1StringView(""));
    if (record.size() <= nameOffset)
        return name;
    QByteArrayView field = record.sliced(nameOffset, qMin(nameLength, record.size() - nameOffset));
    const qsizetype end = field.indexOf('\0');
    if (end >= 0)
        field.truncate(end);
    name.append(QLatin1StringView(field));
    return name;
}

quint16 modelId(const DeviceDataExtension &extension, qsizetype component)
{
    const std::optional<QByteArray> record
        = extension.readRecord(component, ExtensionRecordType::ModelInfo);
    if (!record)
        return noModelId;
    // The buffer has the record's full known length, zero beyond what the device sent.
    return RecordReader(*record, modelIdOffset).get<quint16>();
}

QString modelName(const DeviceDataExtension &extension, qsizetype component)
{
    const std::optional<QByteArray> record
        = extension.readRecord(component, ExtensionRecordType::ModelInfo);
    return record ? modelNameFromRecord(*record) : QString();
}

QString modelNameMulti(const DeviceDataExtension &extension)
{
    const qsizetype count = extension.componentCount();
    if (count == 0)
        return {};
    const QString first = modelName(extension, 0);
    if (count == 1)
        return first;
    for (qsizetype i = 1; i < count; ++i) {
        if (modelName(extension, i) != first)
            return QString(QLatin1StringView(""));
    }
    return QStringLiteral("%1 (x%2)").arg(first).arg(count);
}

QList<quint16> componentModelIds(const DeviceData &data, const DeviceDataExtension &extension)
{
    const qsizetype received = extension.componentCount();
    if (isConfigurableSystem(data.typeId()) && data.nComponentsClaimed() != received) {
        qCDebug(lcDevice) << "DDEs incomplete:" << data.nComponentsClaimed() << "claimed, "
                          << received << "received";
        return {};
    }
    QList<quint16> ids;
    ids.reserve(received);
    for (qsizetype i = 0; i < received; ++i)
        ids.append(modelId(extension, i));
    return ids;
}

DeviceSpecMini deviceSpecMini(const DeviceData &data, const DeviceDataExtension &extension)
{
    return {data.vendorId(), data.typeId(), componentModelIds(data, extension)};
}

} // namespace Lzk
