#pragma once

#include "deviceids.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

namespace Lzk {

// Who branded a device, its type and the model of each component. The default value is the
// undefined spec (vendor 255, type 0, no models).
struct DeviceSpecMini
{
    DeviceSpecMini() = default;
    DeviceSpecMini(VendorId vendor, DeviceTypeId type, QList<quint16> models = {})
        : vendorId(vendor)
        , deviceTypeId(type)
        , modelIds(std::move(models))
    {}

    // First model id, noModelId without one.
    quint16 modelId() const;
    // "0x%1:%2:%3"; a configurable system names its system type with model part 0.
    QString fullModelId() const;
    // One text per model id, without the configurable-system rule.
    QStringList fullModelIds() const;
    bool isUndefined() const;

    QVariantMap toVariantMap() const;
    static DeviceSpecMini fromVariantMap(const QVariantMap &map);
    // The undefined spec for text that is not a full model id.
    static DeviceSpecMini fromFullModelId(const QString &text);

    friend bool operator==(const DeviceSpecMini &, const DeviceSpecMini &) = default;

    VendorId vendorId = undefinedVendorId;
    DeviceTypeId deviceTypeId{0};
    QList<quint16> modelIds;
};

size_t qHash(const DeviceSpecMini &spec, size_t seed = 0) noexcept;

QString buildFullModelId(VendorId vendor, DeviceTypeId type, quint16 modelId);

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::DeviceSpecMini)
