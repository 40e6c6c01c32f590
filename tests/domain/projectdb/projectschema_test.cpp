#include <base/sql/dberrors.h>
#include <domain/projectdb/dbhelpers.h>
#include <domain/projectdb/projectschema.h>
#include <domain/projectdb/projectsettings.h>

#include <gtest/gtest.h>

#include <QFile>

#include <tests/sqltestsupport.h>
#include <tests/testdata.h>

namespace {

using Lzl::ProjectSchema;

class ProjectSchemaTest : public SqlFileTest
{
protected:
    // A copy of a kept fixture, opened on a new connection.
    QSqlDatabase openFixture(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(testDataDir() + u'/' + name, path)) << name.toStdString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_fixturePath = path;
        return openConnection(path);
    }

    QString columns(const QString &table)
    {
        return python(m_fixturePath.isEmpty() ? m_path : m_fixturePath,
                      QStringLiteral("print(','.join(r[1] for r in db.execute('pragma "
                                     "table_info(%1)')))")
                          .arg(table));
    }

    QString m_fixturePath;
};

TEST_F(ProjectSchemaTest, newDatabaseGetsTablesAndRowsOnce)
{
    ProjectSchema::createSchemaIfNecessary(m_db);
    ProjectSchema::createSchemaIfNecessary(m_db);
    // Checked by Python's own SQLite module.
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(sorted(r[0] for r in db.execute(\"select name "
                                    "from sqlite_master where type='table'\")))")),
              QStringLiteral("['demo_devices', 'extra_measurements', 'measurements', "
                             "'presets', 'project_settings']"));
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(db.execute('select * from "
                                    "project_settings').fetchall())")),
              QStringLiteral("[(1, 12, 0, 60.0, 120.0, 0.0, 10.0, '', 0, '', 255, 0, 1, 0, 0)]"));
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(db.execute('select * from "
                                    "demo_devices').fetchall())")),
              QStringLiteral("[(1, 'DEMO', 1, 1, 1)]"));
    EXPECT_EQ(columns(QStringLiteral("measurements")),
              QStringLiteral("id,name,spk,offset_ms,measurement_voltage,measurement_mic_distance,"
                             "metadata"));
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(db.execute(\"select dflt_value from "
                                    "pragma_table_info('measurements') where "
                                    "name='measurement_voltage'\").fetchone()[0])")),
              QStringLiteral("2.83"));
    EXPECT_EQ(ProjectSchema::verifyApplicationDatabase(m_db), ProjectSchema::Okay);
    closeAll();
    EXPECT_EQ(integrity(m_path), QStringLiteral("ok"));
}

TEST_F(ProjectSchemaTest, unreadableSettingsCountThrows)
{
    // A settings "table" whose count fails while it runs.
    exec(QStringLiteral("CREATE VIEW project_settings AS SELECT abs(-9223372036854775808) AS id"));
    EXPECT_THROW(ProjectSchema::createSchemaIfNecessary(m_db), Lzk::DbSelectFailed);
}

// Every kept version migrates to the current one with the columns the current schema has.
TEST_F(ProjectSchemaTest, everyOlderVersionMigratesToCurrent)
{
    ProjectSchema::createSchemaIfNecessary(m_db);
    QStringList expected;
    for (const char *table : {"presets", "measurements", "project_settings"})
        expected.append(columns(QLatin1String(table)));

    for (int version = -1; version <= 12; ++version) {
        SCOPED_TRACE(version);
        QSqlDatabase db = openFixture(QStringLiteral("project_v%1.db").arg(version));
        {
            Lzl::ProjectSettings settings(db);
            EXPECT_EQ(ProjectSchema::getFileVersion(&settings), version);
            EXPECT_TRUE(ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr));
            EXPECT_EQ(ProjectSchema::getFileVersion(&settings), 12);
        }
        db.close();
        QStringList actual;
        for (const char *table : {"presets", "measurements", "project_settings"})
            actual.append(columns(QLatin1String(table)));
        // Column order follows the order the steps added them; compare as sets.
        for (int i = 0; i < actual.size(); ++i) {
            QStringList a = actual[i].split(u',');
            QStringList e = expected[i].split(u',');
            a.sort();
            e.sort();
            EXPECT_EQ(a, e) << actual[i].toStdString();
        }
        EXPECT_EQ(python(m_fixturePath,
                         QStringLiteral("print(db.execute('select count(*) from "
                                        "presets').fetchone()[0])")),
                  QStringLiteral("2"));
        EXPECT_EQ(integrity(m_fixturePath), QStringLiteral("ok"));
    }
}

TEST_F(ProjectSchemaTest, versionThreeGetsModelDefaultsAndKeepsPositions)
{
    QSqlDatabase db = openFixture(QStringLiteral("project_v3.db"));
    {
        Lzl::ProjectSettings settings(db);
        ASSERT_TRUE(ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr));
        // Columns appear for a settings object made after the update.
        Lzl::ProjectSettings fresh(db);
        EXPECT_EQ(fresh.modelId(), 1);
        EXPECT_EQ(fresh.vendorId(), 255);
        EXPECT_EQ(fresh.get(QStringLiteral("file_version")).toInt(), 12);
    }
    db.close();
    EXPECT_EQ(python(m_fixturePath,
                     QStringLiteral("print(db.execute('select id, pos, is_exported "
                                    "from presets').fetchall())")),
              QStringLiteral("[(1, 1, 1), (2, 2, 1)]"));
    EXPECT_EQ(python(m_fixturePath,
                     QStringLiteral("print(db.execute('select measurement_voltage, "
                                    "measurement_mic_distance from "
                                    "measurements').fetchall())")),
              QStringLiteral("[(10.0, None)]"));
}

TEST_F(ProjectSchemaTest, currentVersionWithoutExportFlagGetsIt)
{
    QSqlDatabase db = openFixture(QStringLiteral("project_v12_no_is_exported.db"));
    EXPECT_FALSE(ProjectSchema::hasIsExportedColumn(db, QStringLiteral("main")));
    ZkLogCapture log;
    {
        Lzl::ProjectSettings settings(db);
        EXPECT_TRUE(ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr));
        EXPECT_EQ(ProjectSchema::getFileVersion(&settings), 12);
    }
    EXPECT_TRUE(log.contains(
        QStringLiteral("warning Adding missing column presets.is_exported to working DB (#4725)")));
    EXPECT_TRUE(ProjectSchema::hasIsExportedColumn(db, QStringLiteral("main")));
    EXPECT_FALSE(ProjectSchema::hasIsExportedColumn(db, QStringLiteral("main; DROP")));
    db.close();
    EXPECT_EQ(python(m_fixturePath,
                     QStringLiteral("print(db.execute('select is_exported from "
                                    "presets').fetchall())")),
              QStringLiteral("[(1,), (1,)]"));
}

TEST_F(ProjectSchemaTest, failingStepRollsBackEverything)
{
    QSqlDatabase db = openFixture(QStringLiteral("project_v3.db"));
    {
        // S7 adds a column to extra_measurements; a view in its place cannot be altered.
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE extra_measurements")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE VIEW extra_measurements AS SELECT * FROM "
                                              "measurements")));
    }
    ZkLogCapture log;
    {
        Lzl::ProjectSettings settings(db);
        EXPECT_FALSE(ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr));
        EXPECT_EQ(ProjectSchema::getFileVersion(&settings), 3);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("rolled back")));
    db.close();
    EXPECT_EQ(columns(QStringLiteral("project_settings")),
              QStringLiteral("id,file_version,device_type_id,spl_range_lo,spl_range_hi,"
                             "group_delay_range_lo,group_delay_range_hi,device_configuration"));
    EXPECT_EQ(columns(QStringLiteral("measurements")),
              QStringLiteral("id,name,spk,offset_ms,measurement_voltage"));
    EXPECT_EQ(python(m_fixturePath,
                     QStringLiteral("print(db.execute('select file_version from "
                                    "project_settings').fetchall())")),
              QStringLiteral("[(3,)]"));
    EXPECT_EQ(integrity(m_fixturePath), QStringLiteral("ok"));
}

TEST_F(ProjectSchemaTest, rerunStepToleratesExistingColumn)
{
    ProjectSchema::createSchemaIfNecessary(m_db);
    ZkLogCapture log;
    EXPECT_TRUE(ProjectSchema::generateModelColumns(m_db));
    EXPECT_TRUE(ProjectSchema::generatePresetPosColumn(m_db));
    EXPECT_FALSE(log.contains(QStringLiteral("Schema step failed")));
}

TEST_F(ProjectSchemaTest, newerAndUnknownVersionsAreLeftAlone)
{
    for (const char *name : {"project_v14.db", "project_v-5.db"}) {
        SCOPED_TRACE(name);
        QSqlDatabase db = openFixture(QLatin1String(name));
        Lzl::ProjectSettings settings(db);
        const int before = ProjectSchema::getFileVersion(&settings);
        SqlTrace trace(db);
        ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr);
        EXPECT_TRUE(trace.startingWith(QStringLiteral("ALTER")).isEmpty());
        EXPECT_TRUE(trace.startingWith(QStringLiteral("UPDATE")).isEmpty());
        EXPECT_EQ(ProjectSchema::getFileVersion(&settings), before);
    }
    EXPECT_EQ(ProjectSchema::getFileVersion(nullptr), -2);
}

TEST_F(ProjectSchemaTest, classifiesFilesByTablesAndVersion)
{
    const struct
    {
        const char *file;
        ProjectSchema::FileState state;
    } cases[] = {
        {"project_v0.db", ProjectSchema::Okay},
        {"project_v5.db", ProjectSchema::Okay},
        {"project_v12.db", ProjectSchema::Okay},
        {"project_v-1.db", ProjectSchema::Demo},
        {"project_v-5.db", ProjectSchema::NotReadable},
        {"project_empty_settings.db", ProjectSchema::Okay},
        {"project_no_measurements.db", ProjectSchema::NotReadable},
        {"project_v13_compat11.db", ProjectSchema::NewerButUploadable},
        {"project_v13_compat_null.db", ProjectSchema::TooNew},
        {"project_v13_compat13.db", ProjectSchema::TooNew},
        {"project_v13_no_binary.db", ProjectSchema::TooNew},
        {"project_v14.db", ProjectSchema::TooNew},
        {"foreign_schema.db", ProjectSchema::NotReadable},
        {"random_bytes.db", ProjectSchema::NotReadable},
        {"truncated.db", ProjectSchema::NotReadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QSqlDatabase db = openFixture(QLatin1String(c.file));
        EXPECT_EQ(ProjectSchema::verifyApplicationDatabase(db), c.state);
    }
    EXPECT_EQ(ProjectSchema::verifyApplicationDatabase(QSqlDatabase()), ProjectSchema::NotOpen);
    EXPECT_EQ(ProjectSchema::statusAsText(ProjectSchema::NewerButUploadable),
              QStringLiteral("Project from newer application version"));
}

TEST_F(ProjectSchemaTest, notADatabaseIsReportedClearly)
{
    const QSqlDatabase db = openFixture(QStringLiteral("random_bytes.db"));
    ZkLogCapture log;
    EXPECT_EQ(ProjectSchema::verifyApplicationDatabase(db), ProjectSchema::NotReadable);
    EXPECT_TRUE(log.contains(QStringLiteral("Not a readable project database:")));
    EXPECT_TRUE(log.contains(QStringLiteral("file is not a database")));
}

// Another connection holding the write lock: the migration waits its busy timeout, then
// fails cleanly and leaves the file as it was.
TEST_F(ProjectSchemaTest, lockedFileFailsWithoutPartialWrite)
{
    QSqlDatabase db = openFixture(QStringLiteral("project_v9.db"));
    Lzl::applyConnectionPragmas(db, false, false);
    {
        QSqlQuery busy(db);
        ASSERT_TRUE(busy.exec(QStringLiteral("PRAGMA busy_timeout=200;")));
    }
    QSqlDatabase holder = openConnection(m_fixturePath);
    QSqlQuery lock(holder);
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    {
        // The version cannot even be read; an unread version must not count as 0, whose
        // steps would renumber the preset positions.
        ZkLogCapture log;
        Lzl::ProjectSettings settings(db);
        EXPECT_FALSE(ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr));
        EXPECT_TRUE(log.contains(QStringLiteral("File version not readable")));
    }
    {
        // Readable but not writable: every step fails and is rolled back.
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        Lzl::ProjectSettings settings(db);
        EXPECT_EQ(ProjectSchema::getFileVersion(&settings), 9);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_FALSE(ProjectSchema::performSchemaUpdateIfNecessary(db, &settings, nullptr));
        EXPECT_EQ(ProjectSchema::getFileVersion(&settings), 9);
    }
    ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
    lock = QSqlQuery();
    db.close();
    holder.close();
    EXPECT_EQ(python(m_fixturePath,
                     QStringLiteral("print(db.execute('select file_version from "
                                    "project_settings').fetchall())")),
              QStringLiteral("[(9,)]"));
    EXPECT_EQ(integrity(m_fixturePath), QStringLiteral("ok"));
}

} // namespace
