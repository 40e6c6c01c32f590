#include "fixturefiles.h"
#include "testpresetrepo.h"

#include <base/files/fileutils.h>
#include <domain/projectdb/dbmanager.h>
#include <domain/projectdb/flatmeasurementmodels.h>
#include <domain/projectdb/presetcontextdbman.h>
#include <domain/projectdb/presetlistsqlmodel.h>
#include <domain/projectdb/projectsettings.h>
#include <domain/projectdb/zprppresetlistsqlmodel.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <tests/sqltestsupport.h>
#include <tests/testdata.h>

namespace {

using Lzl::DbManager;
using Lzl::ProjectSchema;

class DbManagerTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        Lzk::setAppDataDir(m_dir.filePath(QStringLiteral("appdata")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("appdata")));
    }
    void TearDown() override
    {
        Lzk::setAppDataDir(QString());
        SqlFileTest::TearDown();
    }
    QString fixture(const QString &name) { return copyFixture(m_dir, name); }

    TestPresetRepo m_repo;
    Lzl::BrandMap m_brands;
};

TEST_F(DbManagerTest, workingProjectIsCreatedComplete)
{
    const auto manager = DbManager::makeProjectDbManager(&m_repo, &m_brands);

    EXPECT_EQ(manager->connectionName(), QStringLiteral("working_project"));
    EXPECT_EQ(manager->fnam(), DbManager::standardProjectFnam());
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("appdata/project"))));
    EXPECT_EQ(manager->fileState(), ProjectSchema::Okay);
    EXPECT_EQ(manager->getFileVersion(), ProjectSchema::FileVersion);
    ASSERT_NE(manager->presetListModel(), nullptr);
    ASSERT_NE(manager->projectSettings(), nullptr);
    ASSERT_NE(manager->demoDeviceTable(), nullptr);
    EXPECT_EQ(manager->measurementModel()->rowCount(), 1);
    EXPECT_EQ(manager->extraMeasurementModel()->rowCount(), 0);
    EXPECT_FALSE(manager->hasBinaryPresets());
    EXPECT_EQ(manager->presetContext()->deviceSpecMini().deviceTypeId,
              manager->projectSettings()->deviceTypeId());
}

TEST_F(DbManagerTest, missingFileReadsAsNotOpen)
{
    const QString missing = m_dir.filePath(QStringLiteral("nothing.zprp"));
    const auto manager = DbManager::makeReadonlyDbManager(&m_repo, missing);
    EXPECT_EQ(manager->fileState(), ProjectSchema::NotOpen);
    EXPECT_EQ(manager->presetListModel(), nullptr);
    EXPECT_EQ(manager->projectSettings(), nullptr);
    EXPECT_EQ(manager->getFileVersion(), -2);

    const DbManager::VerifyResult result = DbManager::verifyFile(&m_repo, missing);
    EXPECT_EQ(result.state, ProjectSchema::NotOpen);
    EXPECT_EQ(result.vendorId, 255);
    EXPECT_EQ(result.deviceTypeId, 0);
    EXPECT_EQ(result.modelId, 0xFFFF);
    EXPECT_EQ(result.fileVersion, -2);
    EXPECT_EQ(result.modelText, QStringLiteral("?"));
    EXPECT_EQ(result.presetCount, 0);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(DbManagerTest, readonlyManagersGetConsecutiveNames)
{
    const QString path = fixture(QStringLiteral("project_v12.db"));
    const auto first = DbManager::makeReadonlyDbManager(&m_repo, path);
    const auto second = DbManager::makeReadonlyDbManager(&m_repo, path);
    const int n = first->connectionName().section(u'_', -1).toInt();
    EXPECT_EQ(first->connectionName(), QStringLiteral("readonly_db_%1").arg(n));
    EXPECT_EQ(second->connectionName(), QStringLiteral("readonly_db_%1").arg(n + 1));
    const auto temporary = DbManager::makeTemporaryDbManager(&m_repo, &m_brands);
    EXPECT_TRUE(temporary->connectionName().startsWith(QStringLiteral("tmp_db_")));
}

TEST_F(DbManagerTest, newerUploadableFileKeepsOnlyItsSettings)
{
    const QString path = fixture(QStringLiteral("project_v13_compat11.db"));
    const auto manager = DbManager::makeReadonlyDbManager(&m_repo, path);

    EXPECT_EQ(manager->fileState(), ProjectSchema::NewerButUploadable);
    EXPECT_NE(manager->projectSettings(), nullptr);
    EXPECT_EQ(manager->presetListModel(), nullptr);
    EXPECT_TRUE(manager->hasBinaryPresets());
    EXPECT_EQ(manager->getFileVersion(), 13);
    EXPECT_TRUE(
        Lzl::DbManHelper::isOkayForBinaryUpload(manager->fileState(), manager->hasBinaryPresets()));
}

TEST_F(DbManagerTest, hostileFilesGetAClearState)
{
    const struct
    {
        const char *file;
        ProjectSchema::FileState state;
    } cases[] = {
        {"random_bytes.db", ProjectSchema::NotReadable},
        {"foreign_schema.db", ProjectSchema::NotReadable},
        {"truncated.db", ProjectSchema::NotReadable},
        {"project_v14.db", ProjectSchema::TooNew},
        // The fixture's curves are single bytes.
        {"project_v12.db", ProjectSchema::InvalidMeasurements},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = fixture(QString::fromLatin1(c.file));
        const QByteArray before = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        EXPECT_EQ(DbManager::verifyFile(&m_repo, path).state, c.state);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

TEST_F(DbManagerTest, binaryUploadDecisionPerState)
{
    using Lzl::DbManHelper::isOkayForBinaryUpload;
    for (int state = 0; state <= 8; ++state) {
        SCOPED_TRACE(state);
        const bool dependsOnBinary = state == ProjectSchema::InvalidPresets
                                     || state == ProjectSchema::InvalidMeasurements
                                     || state == ProjectSchema::NewerButUploadable;
        const bool refused = state == ProjectSchema::Demo || state == ProjectSchema::NotReadable
                             || state == ProjectSchema::NotOpen || state == ProjectSchema::TooNew;
        EXPECT_EQ(isOkayForBinaryUpload(state, true), !refused);
        EXPECT_EQ(isOkayForBinaryUpload(state, false), !refused && !dependsOnBinary);
    }
    EXPECT_EQ(DbManager::statusAsText(5), DbManager::statusAsText(7));
    EXPECT_TRUE(DbManager::statusAsText(8).isEmpty());
    EXPECT_TRUE(DbManager::statusAsText(-1).isEmpty());
}

TEST_F(DbManagerTest, unusableWorkingProjectIsRescuedNotDeleted)
{
    const QString project = DbManager::standardProjectFnam();
    const QByteArray garbage(4096, 'z');
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    ZkLogCapture log;
    const auto manager = DbManager::openWorkingProjectOrRescue(&m_repo, &m_brands);

    EXPECT_EQ(manager->fileState(), ProjectSchema::Okay);
    const QStringList rescued = QDir(m_dir.filePath(QStringLiteral("appdata")))
                                    .entryList({QStringLiteral("project.rescue-*")});
    ASSERT_EQ(rescued.size(), 1);
    QFile file(m_dir.filePath(QStringLiteral("appdata/") + rescued.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
    EXPECT_EQ(log.count(QStringLiteral("moved to")), 1);
}

TEST_F(DbManagerTest, deviceTypeChangeReachesCharacteristicAndContext)
{
    const auto manager = DbManager::makeProjectDbManager(&m_repo, &m_brands);
    QSignalSpy changed(manager->presetContext().get(), &Lzk::PresetContext::valueChanged);
    manager->setDeviceTypeId(Lzk::DeviceTypeId(130));

    EXPECT_EQ(manager->projectSettings()->deviceTypeId(), Lzk::DeviceTypeId(130));
    EXPECT_EQ(manager->ampCharacteristic().moduleType(), Lzk::DeviceTypeId(130));
    EXPECT_EQ(manager->presetContext()->readValue(Lzl::PresetContextDbMan::deviceTypeIdAddress()),
              QVariant(130));
    EXPECT_FALSE(changed.isEmpty());
}

TEST_F(DbManagerTest, contextHandsOutTheProjectsOwnCharacteristic)
{
    const auto manager = DbManager::makeProjectDbManager(&m_repo, &m_brands);
    const auto context = manager->presetContext();
    const Lzk::TIAddr &address = Lzl::PresetContextDbMan::ampCharacteristicAddress();
    ASSERT_TRUE(context->hasAddress(address));
    const auto *characteristic
        = context->readValue(address).value<const Lzk::AmplifierCharacteristic *>();
    ASSERT_EQ(characteristic, &manager->ampCharacteristic());

    QSignalSpy changed(context.get(), &Lzk::PresetContext::valueChanged);
    manager->setDeviceTypeId(Lzk::DeviceTypeId(130));
    EXPECT_EQ(characteristic->moduleType(), Lzk::DeviceTypeId(130));
    // Presets that cache derived values learn of the change through the same address.
    const bool announced = std::any_of(changed.cbegin(), changed.cend(), [&](const auto &args) {
        return args.first().template value<Lzk::TIAddr>() == address;
    });
    EXPECT_TRUE(announced);
}

} // namespace
