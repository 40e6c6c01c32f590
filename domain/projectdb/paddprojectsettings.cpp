#include "paddprojectsettings.h"

#include "projectdblogging.h"

#include <QJsonDocument>

namespace Lzl {

PaddProjectSettings::PaddProjectSettings(const QSqlDatabase &db, QObject *parent)
    : SqlSingeltonTable(db, QStringLiteral("project_settings"), parent)
{}

QList<QString> PaddProjectSettings::basicColumns()
{
    return {QStringLiteral("file_version"),
            QStringLiteral("lib_id"),
            QStringLiteral("lib_name"),
            QStringLiteral("brand_mapping"),
            QStringLiteral("revision"),
            QStringLiteral("vendor_id")};
}

void PaddProjectSettings::preload()
{
    dropCache();
    cacheOrThrow(basicColumns());
}

Lzk::VendorId PaddProjectSettings::vendorId() const
{
    const auto value = static_cast<unsigned int>(get(QStringLiteral("vendor_id")).toInt());
    return Lzk::VendorId(quint8(value < 255 ? value : 255));
}

QJsonObject PaddProjectSettings::brandMapping() const
{
    return QJsonDocument::fromJson(get(QStringLiteral("brand_mapping")).toByteArray()).object();
}

bool PaddProjectSettings::setBrandMapping(const QJsonObject &mapping)
{
    return set(QStringLiteral("brand_mapping"),
               QJsonDocument(mapping).toJson(QJsonDocument::Indented));
}

QMap<QString, QString> PaddProjectSettings::productLineMap() const
{
    QMap<QString, QString> result;
    const QJsonObject lines = brandMapping().value(QStringLiteral("product_lines")).toObject();
    for (auto it = lines.constBegin(); it != lines.constEnd(); ++it)
        result.insert(it.key(), it.value().toString());
    return result;
}

QString PaddProjectSettings::resolveName(const QString &section, const QString &id) const
{
    const QJsonObject names = brandMapping().value(section).toObject();
    if (names.isEmpty()) {
        qCWarning(lcProjectDb).noquote() << "Brand mapping missing" << section << "object";
        return id;
    }
    if (names.contains(id))
        return names.value(id).toString();
    qCWarning(lcProjectDb).noquote() << "ID not found in" << section << "mapping:" << id;
    return id;
}

QString PaddProjectSettings::resolveBrandName(const QString &brandId) const
{
    return resolveName(QStringLiteral("brands"), brandId);
}

QString PaddProjectSettings::resolveProductLineName(const QString &productLineId) const
{
    return resolveName(QStringLiteral("product_lines"), productLineId);
}

} // namespace Lzl
