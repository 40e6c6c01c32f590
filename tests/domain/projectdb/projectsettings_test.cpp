#include <base/device/devicespecmini.h>
#include <domain/projectdb/dbhelpers.h>
#include <domain/projectdb/projectschema.h>
#include <domain/projectdb/projectsettings.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <tests/sqltestsupport.h>

namespace {

class ProjectSettingsTest : public SqlFileTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(integrity(m_path), QStringLiteral("ok"));
        SqlFileTest::TearDown();
    }
    void createCurrent() { Lzl::ProjectSchema::createSchemaIfNecessary(m_db); }
};

TEST_F(ProjectSettingsTest, currentFileReadsItsColumns)
{
    createCurrent();
    exec(QStringLiteral("UPDATE project_settings SET device_type_id = 177, vendor_id = 300, "
                        "model_id = 7, model_name = 'Box', revision = 3, is_standalone = 0"));
    Lzl::ProjectSettings settings(m_db);
    EXPECT_EQ(Lzk::toInt(settings.deviceTypeId()), 177);
    EXPECT_EQ(settings.vendorId(), 300); // not clamped here
    EXPECT_EQ(settings.modelId(), 7);
    EXPECT_EQ(settings.modelName(), QStringLiteral("Box"));
    EXPECT_EQ(settings.revision(), 3);
    EXPECT_FALSE(settings.isStandalone());
    EXPECT_EQ(settings.dddUploadCompatVersion(), -1); // no export columns in a project
    EXPECT_TRUE(settings.brandMapping().isEmpty());
    // The full id clamps the vendor to 255.
    EXPECT_EQ(Lzl::fullModelIdOf(&settings),
              Lzk::buildFullModelId(Lzk::VendorId{255}, Lzk::DeviceTypeId{177}, 7));
    EXPECT_EQ(Lzl::modelNameOrTypeName(&settings, false), QStringLiteral("Box"));
}

TEST_F(ProjectSettingsTest, oldFileAnswersDefaultsWithoutStatements)
{
    exec(QStringLiteral(
        "CREATE TABLE project_settings (id INTEGER PRIMARY KEY, file_version "
        "INTEGER NOT NULL, device_type_id INTEGER NOT NULL, is_standalone INTEGER)"));
    exec(QStringLiteral("INSERT INTO project_settings VALUES (1, 3, 42, 0)"));
    Lzl::ProjectSettings settings(m_db);
    ZkLogCapture log;
    SqlTrace trace(m_db);
    EXPECT_EQ(settings.modelId(), Lzk::noModelId);
    EXPECT_TRUE(settings.modelName().isNull());
    EXPECT_EQ(settings.revision(), 0);
    EXPECT_TRUE(settings.isStandalone()); // whatever is_standalone holds
    EXPECT_EQ(settings.requiredHwFeatures(), 0);
    EXPECT_FALSE(settings.isFullUserSelectionMode());
    EXPECT_TRUE(settings.deviceConfiguration().isEmpty());
    EXPECT_TRUE(settings.exportTimestamp().isNull());
    EXPECT_TRUE(settings.dddSignaturesExtRaw().isEmpty());
    EXPECT_TRUE(trace.statements.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    EXPECT_EQ(Lzl::fullModelIdOf(&settings), QStringLiteral("0x??:????:????"));
    EXPECT_EQ(Lzl::fullModelIdOf(nullptr), QStringLiteral("0x??:????:????"));
    EXPECT_EQ(Lzl::modelNameOrTypeName(&settings, true), QStringLiteral("?"));
}

TEST_F(ProjectSettingsTest, deviceDefinitionFileReadsExportColumns)
{
    createCurrent();
    exec(QStringLiteral(
        "ALTER TABLE project_settings ADD COLUMN ddd_upload_compat_version INTEGER"));
    exec(QStringLiteral("ALTER TABLE project_settings ADD COLUMN brand_mapping TEXT"));
    exec(QStringLiteral("ALTER TABLE project_settings ADD COLUMN ddd_signatures_ext TEXT"));
    exec(QStringLiteral("UPDATE project_settings SET ddd_upload_compat_version = 11, "
                        "brand_mapping = '{\"a\": 1}', ddd_signatures_ext = 'not json'"));
    Lzl::ProjectSettings settings(m_db);
    EXPECT_EQ(settings.dddUploadCompatVersion(), 11);
    EXPECT_EQ(settings.brandMapping().value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(settings.dddSignaturesExtRaw(), QByteArray("not json"));
    EXPECT_TRUE(settings.dddSignaturesExt().isEmpty());
}

TEST_F(ProjectSettingsTest, bridgingModeFromDeviceConfiguration)
{
    createCurrent();
    Lzl::ProjectSettings settings(m_db);
    EXPECT_EQ(Lzl::extendedBridgingMode(nullptr).mode, 5);
    EXPECT_EQ(Lzl::extendedBridgingMode(&settings), Lzk::ExtendedBridgingMode{});

    QSignalSpy spy(&settings, &Lzk::SqlSingeltonTable::somethingChanged);
    const QJsonObject configuration{
        {QStringLiteral("bridging_mode"), 2},
        {QStringLiteral("routing"), QJsonArray{QJsonObject{{QStringLiteral("source"), 1}}}}};
    EXPECT_TRUE(settings.setDeviceConfiguration(configuration));
    EXPECT_TRUE(settings.setDeviceConfiguration(configuration));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT device_configuration FROM project_settings"))
                    .toString()
                    .contains(QStringLiteral("\n    \"bridging_mode\": 2")));

    const Lzk::ExtendedBridgingMode mode = Lzl::extendedBridgingMode(&settings);
    EXPECT_EQ(mode.mode, 2);
    ASSERT_EQ(mode.customRouting.size(), 1);
    EXPECT_EQ(mode.customRouting.first().source, 1);
    EXPECT_FALSE(mode.customRouting.first().phaseInvert);
}

TEST_F(ProjectSettingsTest, modelAndVendorWritersWriteOnlyChanges)
{
    createCurrent();
    Lzl::ProjectSettings settings(m_db);
    QSignalSpy spy(&settings, &Lzk::SqlSingeltonTable::somethingChanged);
    SqlTrace trace(m_db);
    EXPECT_TRUE(settings.setVendorId(255)); // as stored
    EXPECT_TRUE(settings.setModelId(12));
    EXPECT_EQ(trace.startingWith(QStringLiteral("UPDATE")),
              QStringList{QStringLiteral("UPDATE project_settings SET model_id = ?")});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("model_id"));
    EXPECT_EQ(settings.modelId(), 12);
}

TEST_F(ProjectSettingsTest, demoDeviceWritesChangedFlagsOnly)
{
    createCurrent();
    Lzl::DemoDeviceSingletonTable demo(m_db);
    EXPECT_EQ(demo.name(), QStringLiteral("DEMO"));
    QSignalSpy spy(&demo, &Lzk::SqlSingeltonTable::somethingChanged);
    SqlTrace trace(m_db);

    EXPECT_TRUE(demo.setAll(QStringLiteral("DEMO"), true, true, true));
    EXPECT_TRUE(trace.startingWith(QStringLiteral("UPDATE")).isEmpty());
    EXPECT_EQ(spy.count(), 0);

    EXPECT_TRUE(demo.setAll(QStringLiteral("DEMO"), true, true, false));
    EXPECT_EQ(trace.startingWith(QStringLiteral("UPDATE")),
              QStringList{QStringLiteral("UPDATE demo_devices SET has_dante = ?;")});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("has_dante"));
    EXPECT_FALSE(demo.hasDante());
}

TEST_F(ProjectSettingsTest, demoDeviceInputTypes)
{
    createCurrent();
    Lzl::DemoDeviceSingletonTable demo(m_db);
    const struct
    {
        bool aes;
        bool dante;
        QList<Lzk::UserInputType> expected;
    } cases[] = {
        {false, false, {Lzk::UserInputType::Analog}},
        {false, true, {Lzk::UserInputType::Analog, Lzk::UserInputType::Dante}},
        {true,
         true,
         {Lzk::UserInputType::Analog, Lzk::UserInputType::Aes, Lzk::UserInputType::Dante}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.size());
        ASSERT_TRUE(demo.setAll(QStringLiteral("DEMO"), false, c.aes, c.dante));
        EXPECT_EQ(Lzl::availableUserInputTypes(&demo), c.expected);
    }
}

TEST_F(ProjectSettingsTest, connectionPragmasPerMode)
{
    const struct
    {
        bool fast;
        const char *journal;
        int synchronous;
    } cases[] = {{false, "truncate", 1}, {true, "memory", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fast);
        Lzl::applyConnectionPragmas(m_db, c.fast, false);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                  QLatin1String(c.journal));
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA synchronous")).toInt(), c.synchronous);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        // A file held by another process is waited for before a statement fails.
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    }
}

TEST(ProjectDbHelpers, defaultsForVendorAndSamplingRate)
{
    EXPECT_EQ(Lzl::defaultModelIdForVendor(Lzk::VendorId{255}), 0xFFFF);
    EXPECT_EQ(Lzl::defaultModelIdForVendor(Lzk::VendorId{1}), 0xFFFF);
    EXPECT_EQ(Lzl::defaultModelIdForVendor(Lzk::VendorId{4}), 1);

    const struct
    {
        double rate;
        std::uint64_t n;
    } cases[] = {{44100, 8193}, {48000, 8193}, {88200, 16385}, {96000, 16385}, {192000, 32769}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        const Lzk::SamplingMetaData meta = Lzl::defaultMetaForSamplingRate(c.rate);
        EXPECT_EQ(meta.n, c.n);
        EXPECT_DOUBLE_EQ(meta.omegaStep, M_PI * c.rate / double(c.n - 1));
        EXPECT_EQ(meta.offset_ms, 0.0);
    }
}

TEST(ProjectDbHelpers, xmlIsStoredEncryptedAndReadInBothForms)
{
    const QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><configuration/>");
    const QByteArray stored = Lzl::encryptXml(xml);
    EXPECT_NE(stored, xml);
    EXPECT_EQ(Lzl::decryptXmlIfNeeded(stored), xml);
    EXPECT_EQ(Lzl::decryptXmlIfNeeded(xml), xml);
    EXPECT_TRUE(Lzl::decryptXmlIfNeeded(QByteArray("garbage that is no container")).isEmpty());
}

} // namespace
