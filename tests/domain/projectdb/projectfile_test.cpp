#include "fixturefiles.h"
#include "testpresetrepo.h"

#include <domain/projectdb/dbmanager.h>
#include <domain/projectdb/presetlistsqlmodel.h>
#include <domain/projectdb/projectsettings.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <tests/sqltestsupport.h>
#include <tests/testdata.h>

namespace {

using Lzl::DbManager;
using Lzl::ProjectSchema;

class ProjectFileTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        m_manager = DbManager::makeTemporaryDbManager(&m_repo, &m_brands);
    }
    void TearDown() override
    {
        m_manager.reset();
        SqlFileTest::TearDown();
    }
    QString fixture(const QString &name) { return copyFixture(m_dir, name); }
    // The rows of a statement on the manager's connection, one "a|b|c" text per row.
    QString rows(const QString &statement)
    {
        QSqlQuery query(m_manager->database());
        if (!query.exec(statement))
            return QStringLiteral("failed");
        QStringList result;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields.append(query.value(i).isNull() ? QStringLiteral("NULL")
                                                      : query.value(i).toString());
            result.append(fields.join(u'|'));
        }
        return result.join(u';');
    }
    QString snapshot()
    {
        return rows(QStringLiteral("SELECT * FROM presets"))
               + rows(QStringLiteral(
                   "SELECT id, name, offset_ms, measurement_voltage FROM measurements"))
               + rows(QStringLiteral("SELECT * FROM extra_measurements"))
               + rows(QStringLiteral("SELECT * FROM demo_devices"))
               + rows(QStringLiteral("SELECT * FROM project_settings"));
    }

    TestPresetRepo m_repo;
    Lzl::BrandMap m_brands;
    std::unique_ptr<DbManager> m_manager;
};

TEST_F(ProjectFileTest, everyVersionLoadsIntoCurrentSchema)
{
    const struct
    {
        int version;
        const char *voltage;
        const char *distance;
        const char *modelId;
        const char *demo;
    } cases[] = {
        {-1, "2.83", "NULL", "65535", "DEMO|1|1|1"},
        {0, "2.83", "NULL", "65535", "DEMO|1|1|1"},
        {1, "2.83", "NULL", "65535", "DEMO|1|1|1"},
        {2, "2.83", "NULL", "65535", "DEMO|1|1|1"},
        {3, "10", "NULL", "65535", "DEMO|1|1|1"},
        {4, "10", "NULL", "1", "DEMO|1|1|1"},
        {5, "10", "NULL", "1", "DEMO|1|0|1"},
        {8, "10", "NULL", "1", "DEMO|1|0|1"},
        {9, "10", "2.5", "1", "DEMO|1|0|1"},
        {10, "10", "2.5", "1", "DEMO|1|0|1"},
        {11, "10", "2.5", "1", "DEMO|1|0|1"},
        {12, "10", "2.5", "1", "DEMO|1|0|1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(
            m_manager->readProject(fixture(QStringLiteral("project_v%1.db").arg(c.version))));
        m_manager->reloadModels();
        EXPECT_EQ(rows(QStringLiteral("SELECT id, name, xml, pos, is_exported FROM presets")),
                  QStringLiteral("1|First|x1|1|1;2|Second|x2|2|1"));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT id, measurement_voltage, measurement_mic_distance "
                                "FROM measurements")),
            QStringLiteral("7|%1|%2").arg(QLatin1String(c.voltage), QLatin1String(c.distance)));
        EXPECT_EQ(rows(QStringLiteral("SELECT id, name FROM extra_measurements")),
                  QStringLiteral("3|Extra"));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT name, has_analog2, has_aes, has_dante FROM demo_devices")),
            QLatin1String(c.demo));
        EXPECT_EQ(rows(QStringLiteral("SELECT file_version, device_type_id, model_id, model_name, "
                                      "vendor_id, revision, is_standalone FROM project_settings")),
                  QStringLiteral("12|42|%1||255|0|1").arg(QLatin1String(c.modelId)));
        EXPECT_EQ(m_manager->projectSettings()->deviceTypeId(), Lzk::DeviceTypeId(42));
        EXPECT_EQ(m_manager->getFileVersion(), 12);
        EXPECT_EQ(m_manager->presetListModel()->rowCount(), 2);
    }
}

TEST_F(ProjectFileTest, exportFlagIsKeptOrDefaulted)
{
    ASSERT_TRUE(m_manager->readProject(fixture(QStringLiteral("project_v12_no_is_exported.db"))));
    EXPECT_EQ(rows(QStringLiteral("SELECT is_exported FROM presets")), QStringLiteral("1;1"));

    const QString path = fixture(QStringLiteral("project_v12.db"));
    {
        QSqlDatabase db = openConnection(path);
        QSqlQuery(db).exec(QStringLiteral("UPDATE presets SET is_exported=0 WHERE id=2"));
    }
    closeAll();
    ASSERT_TRUE(m_manager->readProject(path));
    EXPECT_EQ(rows(QStringLiteral("SELECT is_exported FROM presets")), QStringLiteral("1;0"));
}

TEST_F(ProjectFileTest, failedLoadsChangeNothing)
{
    ASSERT_TRUE(m_manager->readProject(fixture(QStringLiteral("project_v12.db"))));
    const QString before = snapshot();

    for (const char *file : {"project_v13_compat11.db",
                             "project_v14.db",
                             "random_bytes.db",
                             "foreign_schema.db",
                             "truncated.db",
                             "project_no_measurements.db"}) {
        SCOPED_TRACE(file);
        ZkLogCapture log;
        EXPECT_FALSE(m_manager->readProject(fixture(QString::fromLatin1(file))));
        EXPECT_EQ(snapshot(), before);
    }
    ZkLogCapture log;
    EXPECT_FALSE(m_manager->readProject(fixture(QStringLiteral("project_v13_compat11.db"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Attempting to load file of version 13 , ours is 12")));
    // The schema is detached again, so the next load works.
    EXPECT_TRUE(m_manager->readProject(fixture(QStringLiteral("project_v5.db"))));
}

TEST_F(ProjectFileTest, attachedNameIsBoundNotPasted)
{
    const QString path = fixture(QStringLiteral("project_v12.db"));
    const QString odd = m_dir.filePath(QStringLiteral("it's; DROP TABLE presets.zprp"));
    ASSERT_TRUE(QFile::rename(path, odd));
    EXPECT_TRUE(m_manager->readProject(odd));
    m_manager->reloadModels();
    EXPECT_EQ(m_manager->presetListModel()->rowCount(), 2);
    EXPECT_TRUE(m_manager->writeProject(odd));
}

TEST_F(ProjectFileTest, clearDbResetsModelByVendor)
{
    const struct
    {
        int vendor;
        int modelId;
    } cases[] = {{1, 0xFFFF}, {255, 0xFFFF}, {7, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vendor);
        ASSERT_TRUE(m_manager->readProject(fixture(QStringLiteral("project_v12.db"))));
        QSqlQuery(m_manager->database())
            .exec(QStringLiteral("UPDATE project_settings SET vendor_id=%1, model_name='X', "
                                 "revision=4, is_standalone=0, device_type_id=99")
                      .arg(c.vendor));
        m_manager->clearDb();
        EXPECT_EQ(rows(QStringLiteral("SELECT model_id, model_name, revision, is_standalone, "
                                      "vendor_id, device_type_id FROM project_settings")),
                  QStringLiteral("%1||0|1|%2|99").arg(c.modelId).arg(c.vendor));
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM presets")), QStringLiteral("0"));
        EXPECT_EQ(rows(QStringLiteral("SELECT name FROM demo_devices")), QStringLiteral("DEMO"));
    }
}

TEST_F(ProjectFileTest, saveReplacesTargetWholeAndLeavesNoCopy)
{
    ASSERT_TRUE(m_manager->readProject(fixture(QStringLiteral("project_v12.db"))));
    const QString target = m_dir.filePath(QStringLiteral("saved.zprp"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // Left behind by an interrupted save.
    QFile(target + QStringLiteral("~new")).open(QIODevice::WriteOnly);
    QFile(target + QStringLiteral("~new3")).open(QIODevice::WriteOnly);

    ASSERT_TRUE(m_manager->writeProject(target));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("saved.zprp*")}),
              QStringList{QStringLiteral("saved.zprp")});
    EXPECT_EQ(integrity(target), QStringLiteral("ok"));

    const auto reread = DbManager::makeTemporaryDbManager(&m_repo, &m_brands);
    ASSERT_TRUE(reread->readProject(target));
    EXPECT_EQ(reread->presetListModel()->rowCount(), 0); // models are reloaded by the caller
    reread->reloadModels();
    EXPECT_EQ(reread->presetListModel()->rowCount(), 2);
}

TEST_F(ProjectFileTest, failedSaveLeavesTargetAndNoCopy)
{
    ZkLogCapture log;
    EXPECT_FALSE(m_manager->writeProject(m_dir.filePath(QStringLiteral("no/such/folder/x.zprp"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed saving db:")));

    // A target that cannot be replaced: the rename fails after the copy was written.
    const QString target = m_dir.filePath(QStringLiteral("busy.zprp"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
    EXPECT_FALSE(m_manager->writeProject(target));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("busy.zprp*")}),
              QStringList{QStringLiteral("busy.zprp")});
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(log.contains(QStringLiteral("Failed renaming file to")));
}

} // namespace
