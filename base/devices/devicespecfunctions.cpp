#include "devicespecfunctions.h"

#include "device.h"
#include "presetlistsyncer.h"

#include <base/device/modelinfo.h>
#include <base/presettree/treeitem.h>

namespace Lzk {

namespace {

const QString vendorIdTag = QStringLiteral("vendor-id");
const QString deviceTypeIdTag = QStringLiteral("device-type-id");
const QString modelIdTag = QStringLiteral("model-id");

} // namespace

DeviceSpecMini deviceSpecMini(const Device *device)
{
    if (!device)
        return {};
    return deviceSpecMini(device->deviceData(), device->deviceDataExtension());
}

DeviceSpecMini deviceSpecMini(const PresetListSyncer *syncer)
{
    return syncer ? deviceSpecMini(syncer->device()) : DeviceSpecMini{};
}

QString fullModelId(const Device *device)
{
    return deviceSpecMini(device).fullModelId();
}

QList<quint16> componentModelIds(const Device *device)
{
    if (!device)
        return {};
    return componentModelIds(device->deviceData(), device->deviceDataExtension());
}

bool areDevicesCompatible(const Device *a, const Device *b)
{
    return a && b && deviceSpecMini(a) == deviceSpecMini(b);
}

DeviceSpecMini deviceSpecMiniFromItem(const TreeItem *item)
{
    if (!item)
        return {};
    DeviceSpecMini spec;
    spec.vendorId = VendorId(quint8(item->childData(vendorIdTag, 0).toInt()));
    spec.deviceTypeId = DeviceTypeId(item->childData(deviceTypeIdTag, 0).toInt());
    const QList<TreeItem *> models = item->childrenByXmlTag(modelIdTag);
    for (const TreeItem *model : models)
        spec.modelIds.append(quint16(model->value().toUInt()));
    return spec;
}

void setDeviceSpecMiniOnItem(const DeviceSpecMini &spec, TreeItem &item)
{
    item.setChildData(vendorIdTag, int(spec.vendorId));
    item.setChildData(deviceTypeIdTag, int(spec.deviceTypeId));
    item.resizeChildArray(modelIdTag, int(spec.modelIds.size()));
    const QList<TreeItem *> models = item.childrenByXmlTag(modelIdTag);
    for (int i = 0; i < models.size() && i < spec.modelIds.size(); ++i)
        models.at(i)->setData(int(spec.modelIds.at(i)));
}

} // namespace Lzk
