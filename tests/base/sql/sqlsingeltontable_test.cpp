#include <base/sql/dberrors.h>
#include <base/sql/sqlsingeltontable.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/sqltestsupport.h>

namespace {

class SqlSingeltonTableTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        exec(QStringLiteral("CREATE TABLE settings (id INTEGER PRIMARY KEY, a INTEGER, b TEXT, "
                            "c REAL)"));
        exec(QStringLiteral("INSERT INTO settings VALUES (1, 5, 'five', 0.5)"));
    }
    void TearDown() override
    {
        EXPECT_EQ(integrity(m_path), QStringLiteral("ok"));
        SqlFileTest::TearDown();
    }
};

TEST_F(SqlSingeltonTableTest, readsOnceAndServesFromCache)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    SqlTrace trace(m_db);
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    EXPECT_EQ(trace.statements, QStringList{QStringLiteral("SELECT a FROM settings;")});

    // Stale by design: a write through another path is not seen until the entry goes.
    exec(QStringLiteral("UPDATE settings SET a = 6"));
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    EXPECT_EQ(table.getFromDb(QStringLiteral("a")).toInt(), 6);
}

TEST_F(SqlSingeltonTableTest, setWritesOnlyChangedValues)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    QSignalSpy spy(&table, &Lzk::SqlSingeltonTable::somethingChanged);
    SqlTrace trace(m_db);

    // Never read before: one SELECT to compare, no write for an equal value (an int equals
    // the integer read back).
    EXPECT_TRUE(table.set(QStringLiteral("a"), QVariant(qint64(5))));
    EXPECT_EQ(trace.statements, QStringList{QStringLiteral("SELECT a FROM settings;")});
    EXPECT_EQ(spy.count(), 0);

    trace.clear();
    EXPECT_TRUE(table.set(QStringLiteral("a"), 7));
    EXPECT_EQ(trace.statements, QStringList{QStringLiteral("UPDATE settings SET a = ?")});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));

    // The written column is read again.
    trace.clear();
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 7);
    EXPECT_EQ(trace.statements, QStringList{QStringLiteral("SELECT a FROM settings;")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT a FROM settings")).toInt(), 7);
}

TEST_F(SqlSingeltonTableTest, setBatchWritesChangedColumnsInKeyOrder)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    table.get(QStringLiteral("a"));
    table.get(QStringLiteral("b"));
    table.get(QStringLiteral("c"));
    QSignalSpy spy(&table, &Lzk::SqlSingeltonTable::somethingChanged);
    SqlTrace trace(m_db);

    EXPECT_TRUE(table.setBatch({}));
    EXPECT_TRUE(
        table.setBatch({{QStringLiteral("a"), 5}, {QStringLiteral("b"), QStringLiteral("five")}}));
    EXPECT_TRUE(trace.statements.isEmpty());
    EXPECT_EQ(spy.count(), 0);

    EXPECT_TRUE(table.setBatch({{QStringLiteral("c"), 1.5},
                                {QStringLiteral("b"), QStringLiteral("six")},
                                {QStringLiteral("a"), 5}}));
    EXPECT_EQ(trace.statements, QStringList{QStringLiteral("UPDATE settings SET b = ?, c = ?;")});
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("c"));
    EXPECT_EQ(table.get(QStringLiteral("b")).toString(), QStringLiteral("six"));
    EXPECT_DOUBLE_EQ(table.get(QStringLiteral("c")).toDouble(), 1.5);
}

TEST_F(SqlSingeltonTableTest, missingColumnIsLoggedOnceAndCachedInvalid)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    ZkLogCapture log;
    SqlTrace trace(m_db);
    EXPECT_FALSE(table.get(QStringLiteral("nope")).isValid());
    EXPECT_FALSE(table.get(QStringLiteral("nope")).isValid());
    EXPECT_EQ(log.count(QStringLiteral("critical Failed to execute query:")), 1);
    EXPECT_EQ(trace.statements.size(), 0); // a statement that does not prepare never starts
}

TEST_F(SqlSingeltonTableTest, failedWriteKeepsCacheAndSignalsNothing)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON settings BEGIN "
                        "SELECT RAISE(ABORT, 'read only'); END"));
    QSignalSpy spy(&table, &Lzk::SqlSingeltonTable::somethingChanged);
    ZkLogCapture log;

    EXPECT_FALSE(table.set(QStringLiteral("a"), 9));
    EXPECT_FALSE(
        table.setBatch({{QStringLiteral("a"), 9}, {QStringLiteral("b"), QStringLiteral("x")}}));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(log.count(QStringLiteral("critical Failed writing")), 2);
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT a FROM settings")).toInt(), 5);
}

TEST_F(SqlSingeltonTableTest, columnNamesThatAreNoIdentifiersAreRefused)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    SqlTrace trace(m_db);
    EXPECT_FALSE(table.set(QStringLiteral("a = 0; DROP TABLE settings; --"), 1));
    EXPECT_FALSE(table.setBatch({{QStringLiteral("a=a, b"), 1}}));
    EXPECT_THROW(table.cacheOrThrow({QStringLiteral("a FROM settings; --")}), Lzk::DbSelectFailed);
    EXPECT_TRUE(trace.statements.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT a FROM settings")).toInt(), 5);
}

TEST_F(SqlSingeltonTableTest, cacheOrThrowReplacesListedColumnsOnly)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    EXPECT_EQ(table.get(QStringLiteral("b")).toString(), QStringLiteral("five"));
    exec(QStringLiteral("UPDATE settings SET a = 8, b = 'eight'"));

    SqlTrace trace(m_db);
    table.cacheOrThrow({QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(trace.statements, QStringList{QStringLiteral("SELECT b, c FROM settings;")});
    EXPECT_EQ(table.get(QStringLiteral("b")).toString(), QStringLiteral("eight"));
    EXPECT_EQ(table.get(QStringLiteral("a")).toInt(), 5);
    EXPECT_DOUBLE_EQ(table.get(QStringLiteral("c")).toDouble(), 0.5);
    EXPECT_EQ(trace.statements.size(), 1);
}

TEST_F(SqlSingeltonTableTest, cacheOrThrowReportsWhatFailed)
{
    Lzk::SqlSingeltonTable table(m_db, QStringLiteral("settings"));
    try {
        table.cacheOrThrow({QStringLiteral("a"), QStringLiteral("nope")});
        FAIL() << "no exception";
    } catch (const Lzk::DbSelectFailed &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("DB query failed: SELECT a, nope FROM settings; -> ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("nope")));
    }

    exec(QStringLiteral("DELETE FROM settings"));
    try {
        table.cacheOrThrow({QStringLiteral("a")});
        FAIL() << "no exception";
    } catch (const Lzk::DbSelectFailed &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("DB query failed: Singleton settings contains no entry"));
    }
}

} // namespace
