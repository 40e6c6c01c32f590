#pragma once

#include "devicespecmini.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace Lzk {

class DeviceData;
class DeviceDataExtension;

// Model information comes from each component's model-information record; a component
// without one reads as noModelId and a null name.

// Name field of a model-information record (bytes 2 to 25, Latin-1, zero-padded). A record
// cut short yields what it holds of the field.
QString modelNameFromRecord(QByteArrayView record);

quint16 modelId(const DeviceDataExtension &extension, qsizetype component);
QString modelName(const DeviceDataExtension &extension, qsizetype component);
// One block: its name. Several: "%1 (x%2)" when all names agree, else an empty string.
QString modelNameMulti(const DeviceDataExtension &extension);

// One model id per block; empty for a configurable system whose blocks have not all arrived.
QList<quint16> componentModelIds(const DeviceData &data, const DeviceDataExtension &extension);
DeviceSpecMini deviceSpecMini(const DeviceData &data, const DeviceDataExtension &extension);

} // namespace Lzk
