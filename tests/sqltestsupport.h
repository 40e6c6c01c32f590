#pragma once

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <tests/support/logcapture.h>

// Records every statement SQLite starts on one connection, so tests can tell how many
// SELECTs and UPDATEs an operation ran.
class SqlTrace
{
public:
    explicit SqlTrace(const QSqlDatabase &db)
        : m_handle(*static_cast<sqlite3 *const *>(db.driver()->handle().constData()))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &SqlTrace::record, this);
    }
    ~SqlTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    SqlTrace(const SqlTrace &) = delete;
    SqlTrace &operator=(const SqlTrace &) = delete;

    QStringList statements;

    QStringList startingWith(const QString &prefix) const
    {
        QStringList result;
        for (const QString &statement : statements) {
            if (statement.startsWith(prefix, Qt::CaseInsensitive))
                result.append(statement);
        }
        return result;
    }
    void clear() { statements.clear(); }

private:
    static int record(unsigned, void *context, void *, void *sql)
    {
        auto *self = static_cast<SqlTrace *>(context);
        // Qt's driver turns positional "?" into ":0", ":1"; tests compare the written form.
        static const QRegularExpression placeholder(QStringLiteral(":\\d+"));
        self->statements.append(QString::fromUtf8(static_cast<const char *>(sql))
                                    .trimmed()
                                    .replace(placeholder, QStringLiteral("?")));
        return 0;
    }

    sqlite3 *m_handle;
};

// Log capture with the debug output of every zk category on.
class ZkLogCapture : public ZkTest::LogCapture
{
public:
    ZkLogCapture()
        : ZkTest::LogCapture(QStringLiteral("zk.*.debug=true"))
    {}

    int count(const QString &text) const
    {
        const QStringList all = lines();
        return int(std::count_if(all.cbegin(), all.cend(), [&text](const QString &line) {
            return line.contains(text);
        }));
    }
};

// A database file in a temporary folder with its own connection; the connection is removed
// when the fixture goes, after the test's own objects.
class SqlFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.db"));
        m_db = openConnection(m_path);
    }
    void TearDown() override { closeAll(); }

    QSqlDatabase openConnection(const QString &path)
    {
        const QString name = QStringLiteral("test_%1").arg(s_counter++);
        m_connections.append(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << path.toStdString();
        return db;
    }
    void closeAll()
    {
        m_db = QSqlDatabase();
        for (const QString &name : std::as_const(m_connections)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        m_connections.clear();
    }

    void exec(const QString &statement)
    {
        QSqlQuery query(m_db);
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery query(m_db);
        if (!query.exec(statement) || !query.next())
            return {};
        return query.value(0);
    }

    // Runs a script through Python's own SQLite module on the file, independently of Qt.
    static QString python(const QString &path, const QString &script)
    {
        QProcess process;
        process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3,sys\ndb=sqlite3.connect(sys.argv[1])\n") + script,
             path});
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QStringLiteral("python failed: ")
                   + QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    static QString integrity(const QString &path)
    {
        return python(path,
                      QStringLiteral("print(db.execute('pragma integrity_check').fetchone()[0])"));
    }

    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
    QStringList m_connections;
    static inline int s_counter = 0;
};
