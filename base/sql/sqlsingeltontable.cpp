#include "sqlsingeltontable.h"

#include "dberrors.h"
#include "sqllogging.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Lzk {

SqlSingeltonTable::SqlSingeltonTable(const QSqlDatabase &db,
                                     const QString &tableName,
                                     QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_tableName(tableName)
{
    Q_ASSERT(isPlainName(tableName));
}

SqlSingeltonTable::~SqlSingeltonTable() = default;

bool SqlSingeltonTable::isPlainName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QVariant SqlSingeltonTable::get(const QString &column) const
{
    auto it = m_cache.constFind(column);
    if (it == m_cache.constEnd())
        it = m_cache.insert(column, getFromDb(column));
    return *it;
}

QVariant SqlSingeltonTable::getFromDb(const QString &column) const
{
    if (!isPlainName(column) || !isPlainName(m_tableName)) {
        qCCritical(lcSql).noquote() << "Refused column name" << column << "of table" << m_tableName;
        return {};
    }
    QSqlQuery query(m_db);
    const QString statement = QStringLiteral("SELECT %1 FROM %2;").arg(column, m_tableName);
    query.prepare(statement);
    query.exec();
    if (query.next())
        return query.value(0);
    qCCritical(lcSql).noquote() << "Failed to execute query:" << statement;
    return {};
}

bool SqlSingeltonTable::set(const QString &column, const QVariant &value)
{
    if (get(column) == value)
        return true;
    return setInDb(column, value);
}

bool SqlSingeltonTable::setInDb(const QString &column, const QVariant &value)
{
    if (!isPlainName(column) || !isPlainName(m_tableName)) {
        qCCritical(lcSql).noquote() << "Refused column name" << column << "of table" << m_tableName;
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_tableName, column))) {
        qCCritical(lcSql).noquote()
            << "Failed writing" << column << "of" << m_tableName << ":" << query.lastError().text();
        return false;
    }
    query.addBindValue(value);
    if (!query.exec()) {
        qCCritical(lcSql).noquote()
            << "Failed writing" << column << "of" << m_tableName << ":" << query.lastError().text();
        return false;
    }
    m_cache.remove(column);
    emit somethingChanged(column);
    return true;
}

bool SqlSingeltonTable::setBatch(QMap<QString, QVariant> values)
{
    QStringList assignments;
    for (auto it = values.begin(); it != values.end();) {
        if (!isPlainName(it.key())) {
            qCCritical(lcSql).noquote()
                << "Refused column name" << it.key() << "of table" << m_tableName;
            return false;
        }
        if (get(it.key()) == it.value()) {
            it = values.erase(it);
        } else {
            assignments.append(QStringLiteral("%1 = ?").arg(it.key()));
            ++it;
        }
    }
    if (assignments.isEmpty())
        return true;

    QSqlQuery query(m_db);
    const QString statement = QStringLiteral("UPDATE %1 SET %2;")
                                  .arg(m_tableName, assignments.join(QStringLiteral(", ")));
    bool ok = query.prepare(statement);
    if (ok) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            query.addBindValue(it.value());
        ok = query.exec();
    }
    if (!ok) {
        qCCritical(lcSql).noquote()
            << "Failed writing" << statement << ":" << query.lastError().text();
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        m_cache.remove(it.key());
        emit somethingChanged(it.key());
    }
    return true;
}

void SqlSingeltonTable::cacheOrThrow(const QList<QString> &columns)
{
    for (const QString &column : columns) {
        if (!isPlainName(column))
            throw DbSelectFailed(QStringLiteral("Refused column name %1").arg(column));
    }
    QSqlQuery query(m_db);
    const QString statement
        = QStringLiteral("SELECT %1 FROM %2;").arg(columns.join(QStringLiteral(", ")), m_tableName);
    if (!query.prepare(statement) || !query.exec())
        throw DbSelectFailed(statement + QStringLiteral(" -> ") + query.lastError().text());
    if (!query.next())
        throw DbSelectFailed(QStringLiteral("Singleton %1 contains no entry").arg(m_tableName));
    for (int i = 0; i < columns.size(); ++i)
        m_cache.insert(columns.at(i), query.value(i));
}

} // namespace Lzk
