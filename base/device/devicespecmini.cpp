#include "devicespecmini.h"

#include <QRegularExpression>

namespace Lzk {

namespace {

const QString undefinedFullModelId = QStringLiteral("0x??:????:????");

} // namespace

quint16 DeviceSpecMini::modelId() const
{
    return modelIds.isEmpty() ? noModelId : modelIds.first();
}

QString DeviceSpecMini::fullModelId() const
{
    if (modelIds.isEmpty())
        return undefinedFullModelId;
    const quint16 model = isConfigurableSystem(deviceTypeId) ? 0 : modelIds.first();
    return buildFullModelId(vendorId, deviceTypeId, model);
}

QStringList DeviceSpecMini::fullModelIds() const
{
    QStringList result;
    result.reserve(modelIds.size());
    for (const quint16 model : modelIds)
        result.append(buildFullModelId(vendorId, deviceTypeId, model));
    return result;
}

bool DeviceSpecMini::isUndefined() const
{
    return vendorId == undefinedVendorId && toInt(deviceTypeId) == 0;
}

QVariantMap DeviceSpecMini::toVariantMap() const
{
    return {{QStringLiteral("vendorId"), toInt(vendorId)},
            {QStringLiteral("deviceTypeId"), toInt(deviceTypeId)},
            {QStringLiteral("modelIds"), QVariant::fromValue(modelIds)}};
}

DeviceSpecMini DeviceSpecMini::fromVariantMap(const QVariantMap &map)
{
    DeviceSpecMini spec;
    spec.vendorId = VendorId(map.value(QStringLiteral("vendorId")).toInt() & 0xFF);
    spec.deviceTypeId = DeviceTypeId(map.value(QStringLiteral("deviceTypeId")).toInt());
    const QVariantList models = map.value(QStringLiteral("modelIds")).toList();
    for (const QVariant &model : models)
        spec.modelIds.append(static_cast<quint16>(model.toUInt() & 0xFFFF));
    return spec;
}

DeviceSpecMini DeviceSpecMini::fromFullModelId(const QString &text)
{
    // Anchored at both ends: a trailing line break does not make a match either.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("0x([\\da-fA-F]{2}):([\\da-fA-F]{4}):([\\da-fA-F]{4})")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // Two and four hex digits always fit.
    return {VendorId(match.capturedView(1).toUInt(nullptr, 16)),
            DeviceTypeId(match.capturedView(2).toInt(nullptr, 16)),
            {static_cast<quint16>(match.capturedView(3).toUInt(nullptr, 16))}};
}

size_t qHash(const DeviceSpecMini &spec, size_t seed) noexcept
{
    return qHashMulti(seed, spec.vendorId, spec.deviceTypeId, spec.modelIds);
}

QString buildFullModelId(VendorId vendor, DeviceTypeId type, quint16 modelId)
{
    const QLatin1Char zero('0');
    return QStringLiteral("0x%1:%2:%3")
        .arg(toInt(vendor), 2, 16, zero)
        .arg(static_cast<uint>(toInt(type)), 4, 16, zero)
        .arg(modelId, 4, 16, zero);
}

} // namespace Lzk
