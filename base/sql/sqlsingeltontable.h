#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace Lzk {

// A table that holds exactly one settings row. Columns are read on demand and cached;
// writes touch the database only for values that really change. Statements carry no WHERE
// clause: reads take the first row, writes update every row.
class SqlSingeltonTable : public QObject
{
    Q_OBJECT
public:
    SqlSingeltonTable(const QSqlDatabase &db, const QString &tableName, QObject *parent = nullptr);
    ~SqlSingeltonTable() override;

    const QString &tableName() const { return m_tableName; }
    // Names are pasted into statements, so anything but a plain identifier is refused.
    static bool isPlainName(const QString &name);

    // The cached value, else read and cached; a failed read caches an invalid value too, so
    // a missing column is asked for only once.
    QVariant get(const QString &column) const;
    QVariant getFromDb(const QString &column) const;

    // Writes when the value differs from the current one. False only when the write failed;
    // the cache and the signals are then left as they were.
    bool set(const QString &column, const QVariant &value);
    bool setInDb(const QString &column, const QVariant &value);
    // All changed columns in one statement, in ascending column order.
    bool setBatch(QMap<QString, QVariant> values);

    // Reads the columns in one statement into the cache; throws DbSelectFailed on a failed
    // statement or an empty table.
    void cacheOrThrow(const QList<QString> &columns);

    // The next read of every column goes to the database.
    void dropCache() { m_cache.clear(); }

signals:
    void somethingChanged(const QString &column);

protected:
    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_tableName;
    mutable QHash<QString, QVariant> m_cache;
};

} // namespace Lzk
