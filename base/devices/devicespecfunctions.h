#pragma once

#include <base/device/devicespecmini.h>

#include <QList>
#include <QString>

namespace Lzk {

class Device;
class PresetListSyncer;
class TreeItem;

// The undefined spec for a null device.
DeviceSpecMini deviceSpecMini(const Device *device);
// The spec of the syncer's device; undefined for a null syncer.
DeviceSpecMini deviceSpecMini(const PresetListSyncer *syncer);
QString fullModelId(const Device *device);
QList<quint16> componentModelIds(const Device *device);
// False when either is null; model ids compare in order.
bool areDevicesCompatible(const Device *a, const Device *b);
// Reads the spec from the item at /device[0]/component-spec-mini[0]; undefined for null.
DeviceSpecMini deviceSpecMiniFromItem(const TreeItem *item);
// Throws IllegalChildArraySizeError for a model id count outside the item's limits, after
// vendor and device type are written.
void setDeviceSpecMiniOnItem(const DeviceSpecMini &spec, TreeItem &item);

} // namespace Lzk
