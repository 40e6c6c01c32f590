#pragma once

#include <base/device/deviceids.h>
#include <base/sql/sqlsingeltontable.h>

#include <QJsonObject>
#include <QMap>

namespace Lzl {

// The settings row of a power-amp definition library: identity, vendor, revision and the
// brand mapping ("brands" and "product_lines", id -> display name).
class PaddProjectSettings final : public Lzk::SqlSingeltonTable
{
    Q_OBJECT
public:
    explicit PaddProjectSettings(const QSqlDatabase &db, QObject *parent = nullptr);

    static QList<QString> basicColumns();
    // Throws Lzk::DbSelectFailed when a basic column or the row is missing.
    void preload();

    // 255 for anything not below 255, negative values included.
    Lzk::VendorId vendorId() const;
    QJsonObject brandMapping() const;
    bool setBrandMapping(const QJsonObject &mapping);
    QMap<QString, QString> productLineMap() const;
    // The id itself, with a warning, when the mapping does not know it.
    QString resolveName(const QString &section, const QString &id) const;
    QString resolveBrandName(const QString &brandId) const;
    QString resolveProductLineName(const QString &productLineId) const;
};

} // namespace Lzl
