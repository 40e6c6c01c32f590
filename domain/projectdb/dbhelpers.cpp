#include "dbhelpers.h"

#include "projectdblogging.h"
#include "projectsettings.h"

#include <base/crypto/aescrypt.h>
#include <base/sql/dberrors.h>
#include <domain/config/devicetypenames.h>
#include <domain/firmware/keysettings.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Lzl {

void applyConnectionPragmas(const QSqlDatabase &db, bool fast, bool exclusive)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA busy_timeout=5000;"));
    query.exec(QStringLiteral("PRAGMA foreign_keys=ON;"));
    if (fast) {
        query.exec(QStringLiteral("PRAGMA synchronous=OFF;"));
        query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY;"));
        return;
    }
    query.exec(QStringLiteral("PRAGMA journal_mode=TRUNCATE;"));
    if (exclusive)
        query.exec(QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE;"));
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
}

bool isTableEmpty(QSqlQuery &query, const QString &table)
{
    if (!query.exec(QStringLiteral("SELECT count(*) FROM %1;").arg(table)))
        throw Lzk::DbSelectFailed(query.lastQuery() + QStringLiteral(" -> ")
                                  + query.lastError().text());
    if (!query.next())
        throw Lzk::DbSelectFailed(
            QStringLiteral("count(*) on \"%1\" returned no result").arg(table));
    return query.value(0).toInt() == 0;
}

QString modelNameOrTypeName(const ProjectSettings *settings, bool fullIdAsFallback)
{
    if (!settings || !settings->hasModelColumns())
        return QStringLiteral("?");
    const QString modelName = settings->modelName();
    if (!modelName.isEmpty())
        return modelName;
    const QString typeName = deviceTypeName(settings->deviceTypeId());
    if (!typeName.isEmpty())
        return typeName;
    if (fullIdAsFallback)
        return fullModelIdOf(settings);
    return QCoreApplication::translate("Lzl", "unknown");
}

QByteArray decryptXmlIfNeeded(const QByteArray &data)
{
    if (data.startsWith("<?xml version=\"1.0\""))
        return data;
    return Lzk::AesCrypt::decrypt(data, FileEncryptionPw);
}

QByteArray encryptXml(const QByteArray &xml)
{
    return Lzk::AesCrypt::encrypt(xml, FileEncryptionPw);
}

quint16 defaultModelIdForVendor(Lzk::VendorId vendor)
{
    return SpecialVendorIds.contains(vendor) ? Lzk::noModelId : quint16{1};
}

Lzk::SamplingMetaData defaultMetaForSamplingRate(double sampleRateHz)
{
    const std::uint64_t count = sampleRateHz <= 48000.0   ? 8193
                                : sampleRateHz <= 96000.0 ? 16385
                                                          : 32769;
    return Lzk::SamplingMetaData(sampleRateHz, count, 0.0);
}

namespace ApoHelper {

void execOrThrow(QSqlQuery &query)
{
    if (!query.exec())
        throw Lzk::DbTransactionFailed(query.lastQuery() + QStringLiteral(" -> ")
                                       + query.lastError().text());
}

int insertRecord(const QSqlDatabase &db, const QSqlRecord &record, const QString &table)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < record.count(); ++i) {
        if (!record.isGenerated(i))
            continue;
        names.append(record.fieldName(i));
        marks.append(QStringLiteral("?"));
        values.append(record.value(i));
    }
    QSqlQuery query(db);
    const QString statement
        = QStringLiteral("INSERT INTO %1(%2) VALUES(%3);")
              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!query.prepare(statement))
        throw Lzk::DbTransactionFailed(statement + QStringLiteral(" -> ")
                                       + query.lastError().text());
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    qCDebug(lcProjectDb).noquote() << statement;
    execOrThrow(query);
    return query.lastInsertId().toInt();
}

} // namespace ApoHelper

} // namespace Lzl
