#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlwriter.h>
#include <domain/projectdb/binarypresetlistsqlmodel.h>
#include <domain/projectdb/dbhelpers.h>
#include <domain/projectdb/dbmanager.h>
#include <domain/projectdb/presetlistsqlmodel.h>
#include <domain/projectdb/projectsettings.h>
#include <domain/projectdb/zprppresetlistsqlmodel.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <tests/domain/config/shippedrepotest.h>

namespace {

using Lzl::DbManager;

// A type whose presets convert to binary images in this build.
constexpr Lzk::PresetTypeId BinaryPresetType{4000};

class DddExportTest : public ShippedRepoTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manager = DbManager::makeTemporaryDbManager(s_repo, &m_brands);
        m_manager->projectSettings()->set(QStringLiteral("model_name"), QStringLiteral("Box 12"));
        const QByteArray xml = Lzl::encryptXml(
            Lzk::PresetXmlWriter::presetToXml(s_repo->createEmptyPresetUP(BinaryPresetType).get()));
        QSqlQuery query(m_manager->database());
        query.prepare(QStringLiteral(
            "INSERT INTO presets (name, xml, pos, is_exported) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < 3; ++i) {
            query.addBindValue(QStringLiteral("Preset %1").arg(i));
            query.addBindValue(xml);
            query.addBindValue(10 - i);
            query.addBindValue(i == 1 ? 0 : 1); // the middle one is not exported
            ASSERT_TRUE(query.exec());
        }
        m_manager->reloadModels();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Runs the statement on the file; a "?" gets the first binary preset with one byte changed.
    void execOn(const QString &file, const QString &statement)
    {
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ddd_edit"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("SELECT data FROM binary_presets WHERE id = 1")));
            ASSERT_TRUE(query.next());
            QByteArray data = query.value(0).toByteArray();
            ASSERT_GT(data.size(), 41);
            data[41] = char(data[41] ^ 0x01);
            query.finish();
            ASSERT_TRUE(query.prepare(statement));
            if (statement.contains(u'?'))
                query.addBindValue(data);
            ASSERT_TRUE(query.exec()) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ddd_edit"));
    }
    bool verifies(const QString &file)
    {
        return DbManager::makeReadonlyDbManager(s_repo, file)->verifyDddSignature();
    }

    QTemporaryDir m_dir;
    Lzl::BrandMap m_brands{{QStringLiteral("3"), QStringLiteral("Brand three")}};
    std::unique_ptr<DbManager> m_manager;
};

TEST_F(DddExportTest, exportedFileVerifiesAndHoldsExportedPresets)
{
    for (const auto strategy : {Lzl::NoPresetHash, Lzl::PresetContentHash}) {
        SCOPED_TRACE(int(strategy));
        const QString target = path(QStringLiteral("box%1.ddd").arg(int(strategy)));
        ASSERT_EQ(m_manager->exportDdd(target, true, true, strategy), DbManager::Exported);
        EXPECT_EQ(QDir(m_dir.path()).entryList({QFileInfo(target).fileName() + u'*'}).size(), 1);

        const auto ddd = DbManager::makeReadonlyDbManager(s_repo, target);
        EXPECT_EQ(ddd->fileState(), Lzl::ProjectSchema::Okay);
        EXPECT_TRUE(ddd->verifyDddSignature());
        ASSERT_EQ(ddd->presetListModel()->rowCount(), 2);
        const auto binary = ddd->buildBinaryPresetModel();
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(binary->rowCount(), 2);
        EXPECT_EQ(ddd->projectSettings()->brandMappingRaw(), QByteArray(R"({"3":"Brand three"})"));
        EXPECT_EQ(ddd->projectSettings()->dddUploadCompatVersion(), 11);
        if (strategy == Lzl::PresetContentHash) {
            const auto preset = ddd->presetListModel()->preset(0, false);
            const QString label = ddd->presetListModel()->presetName(0);
            EXPECT_TRUE(label.startsWith(u'}'));
            EXPECT_EQ(label.size(), 15);
            EXPECT_EQ(preset->readValue(Lzk::TIAddr{"device", "name"}).toString(), label);
            QSqlQuery stored(ddd->database());
            ASSERT_TRUE(stored.exec(QStringLiteral("SELECT xml FROM presets ORDER BY pos")));
            ASSERT_TRUE(stored.next());
            const QByteArray raw = stored.value(0).toByteArray();
            EXPECT_FALSE(raw.startsWith("<?xml"));
            EXPECT_TRUE(Lzl::decryptXmlIfNeeded(raw).contains(label.toUtf8()));
        } else {
            EXPECT_EQ(ddd->presetListModel()->presetName(0), QStringLiteral("Preset 2"));
        }
    }
}

TEST_F(DddExportTest, anyChangeOfSignedContentFailsVerification)
{
    const QString original = path(QStringLiteral("signed.ddd"));
    ASSERT_EQ(m_manager->exportDdd(original, true, true, Lzl::NoPresetHash), DbManager::Exported);
    const struct
    {
        const char *name;
        const char *statement;
    } cases[] = {
        {"binary byte", "UPDATE binary_presets SET data = ? WHERE id = 1"},
        {"model name", "UPDATE project_settings SET model_name = 'Box 13'"},
        {"timestamp", "UPDATE project_settings SET export_timestamp = '2030-01-01T00:00:00Z'"},
        {"preset name", "UPDATE presets SET name = 'Other' WHERE id = 1"},
        {"no signature", "UPDATE project_settings SET ddd_signature = NULL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = path(QString::fromLatin1(c.name) + QStringLiteral(".ddd"));
        ASSERT_TRUE(QFile::copy(original, copy));
        execOn(copy, QString::fromLatin1(c.statement));
        EXPECT_FALSE(verifies(copy));
    }
    EXPECT_TRUE(verifies(original));
}

TEST_F(DddExportTest, placeholdersInModelNameAreHashedAsWritten)
{
    // Filled one after the other, "%3" would take the vendor id and match the plain name.
    m_manager->projectSettings()->setVendorId(7);
    m_manager->projectSettings()->set(QStringLiteral("model_name"), QStringLiteral("%3"));
    const QByteArray placeholder
        = m_manager->computeDddCoreSignature(nullptr, false, 12, {}, {}, 11, {}, {});
    m_manager->projectSettings()->set(QStringLiteral("model_name"), QStringLiteral("7"));
    const QByteArray plain
        = m_manager->computeDddCoreSignature(nullptr, false, 12, {}, {}, 11, {}, {});
    EXPECT_EQ(placeholder.size(), 28);
    EXPECT_NE(placeholder, plain);

    m_manager->projectSettings()->set(QStringLiteral("model_name"), QStringLiteral("%3 %4"));
    const QString target = path(QStringLiteral("odd.ddd"));
    ASSERT_EQ(m_manager->exportDdd(target, true, true, Lzl::NoPresetHash), DbManager::Exported);
    EXPECT_TRUE(verifies(target));
}

TEST_F(DddExportTest, olderVersionsSignFewerItems)
{
    const auto sign = [this](int version, int compat, const QByteArray &extension) {
        return m_manager->computeDddCoreSignature(
            nullptr, false, version, {}, {}, compat, extension, {});
    };
    EXPECT_EQ(sign(10, 11, "{}"), sign(10, 3, "{\"x\":1}"));
    EXPECT_NE(sign(11, 11, "{}"), sign(11, 3, "{}"));
    m_manager->projectSettings()->set(QStringLiteral("revision"), 9);
    const QByteArray v5 = sign(5, 11, {});
    const QByteArray v6 = sign(6, 11, {});
    m_manager->projectSettings()->set(QStringLiteral("revision"), 0);
    EXPECT_EQ(v5, sign(5, 11, {}));
    EXPECT_NE(v6, sign(6, 11, {}));
}

TEST_F(DddExportTest, failedExportKeepsTargetAndLeavesNoWorkFile)
{
    const QString target = path(QStringLiteral("keep.ddd"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old definition");
    }
    const int result
        = m_manager->exportDdd(path(QStringLiteral("no/dir/x.ddd")), true, true, Lzl::NoPresetHash);
    EXPECT_EQ(result, DbManager::ExportFailed);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));

    ASSERT_EQ(m_manager->exportDdd(target, true, true, Lzl::NoPresetHash), DbManager::Exported);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("keep.ddd*")}),
              QStringList{QStringLiteral("keep.ddd")});
    EXPECT_TRUE(verifies(target));
}

} // namespace
