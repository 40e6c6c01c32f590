#include "testpresetrepo.h"

#include <domain/projectdb/padddbmanager.h>
#include <domain/projectdb/paddpresetlistsqlmodel.h>
#include <domain/projectdb/paddprojectsettings.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>

#include <tests/sqltestsupport.h>

namespace {

using Lzl::PaddDbManager;

QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PaddDbManagerTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        m_library = PaddDbManager::makeTemporaryPaddManager(&m_repo);
        Lzl::PaddProjectSettings *settings = m_library->paddProjectSettings();
        settings->set(QStringLiteral("lib_id"), QStringLiteral("amps"));
        settings->set(QStringLiteral("lib_name"), QStringLiteral("Amps %4"));
        settings->set(QStringLiteral("vendor_id"), 7);
        settings->set(QStringLiteral("revision"), 3);
        settings->setBrandMapping(
            QJsonObject{{QStringLiteral("brands"),
                         QJsonObject{{QStringLiteral("b1"), QStringLiteral("Brand")}}}});
        addPreset(QStringLiteral("With picture"), pngBytes(), QStringLiteral("png"));
        addPreset(QStringLiteral("Plain"), {}, {});
        m_library->reloadModels();
    }
    void TearDown() override
    {
        m_library.reset();
        SqlFileTest::TearDown();
    }
    void addPreset(const QString &name, const QByteArray &picture, const QString &format)
    {
        Lzl::PaddPresetListSqlModel *model = m_library->paddPresetListModel();
        ASSERT_TRUE(model->addNewRow());
        ASSERT_TRUE(
            model->savePresetToNewRow(name, m_repo.makePreset({}, 1.0, 0).get(), picture, format));
        ASSERT_TRUE(model->select());
    }
    QString exported(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_EQ(m_library->exportPadd(path), PaddDbManager::Exported);
        return path;
    }
    void execOn(const QString &file, const QString &statement)
    {
        QSqlDatabase db = openConnection(file);
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        closeAll();
    }

    TestPresetRepo m_repo;
    std::unique_ptr<PaddDbManager> m_library;
};

TEST_F(PaddDbManagerTest, exportedLibraryVerifiesWithItsContent)
{
    const QString path = exported(QStringLiteral("lib.padd"));
    const PaddDbManager::PaddVerifyResult result = PaddDbManager::verifyFile(&m_repo, path);
    EXPECT_EQ(result.state, PaddDbManager::Okay);
    EXPECT_EQ(result.vendorId, Lzk::VendorId(7));
    EXPECT_EQ(result.libId, QStringLiteral("amps"));
    EXPECT_EQ(result.libName, QStringLiteral("Amps %4"));
    EXPECT_EQ(result.fileVersion, 1);
    EXPECT_EQ(result.presetCount, 2);

    const auto library = PaddDbManager::makeReadonlyPaddManager(&m_repo, path);
    EXPECT_FALSE(library->paddPresetListModel()->getPixmap(0).isNull());
    EXPECT_EQ(library->paddPresetListModel()->getPixmap(0).size(), QSize(4, 3));
    EXPECT_TRUE(library->paddPresetListModel()->getPixmap(1).isNull());
    EXPECT_EQ(library->paddProjectSettings()->resolveBrandName(QStringLiteral("b1")),
              QStringLiteral("Brand"));

    // Exported again over itself: replaced whole, nothing left beside it.
    exported(QStringLiteral("lib.padd"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("lib.padd*")}),
              QStringList{QStringLiteral("lib.padd")});
}

TEST_F(PaddDbManagerTest, changedOrBrokenFilesGetTheirState)
{
    const QString original = exported(QStringLiteral("signed.padd"));
    const struct
    {
        const char *name;
        const char *statement;
        PaddDbManager::FileState state;
    } cases[] = {
        {"preset name",
         "UPDATE presets SET name='Other' WHERE id=1",
         PaddDbManager::SignatureInvalid},
        {"position", "UPDATE presets SET pos=9 WHERE id=2", PaddDbManager::SignatureInvalid},
        {"picture format",
         "UPDATE presets SET picture_format='jpg' WHERE id=1",
         PaddDbManager::SignatureInvalid},
        {"library name",
         "UPDATE project_settings SET lib_name='x'",
         PaddDbManager::SignatureInvalid},
        {"vendor", "UPDATE project_settings SET vendor_id=8", PaddDbManager::SignatureInvalid},
        {"revision", "UPDATE project_settings SET revision=4", PaddDbManager::SignatureInvalid},
        {"no signature",
         "UPDATE project_settings SET padd_signature=NULL",
         PaddDbManager::SignatureInvalid},
        {"newer", "UPDATE project_settings SET file_version=2", PaddDbManager::TooNew},
        {"negative version",
         "UPDATE project_settings SET file_version=-1",
         PaddDbManager::NotReadable},
        {"no settings row", "DELETE FROM project_settings", PaddDbManager::NotReadable},
        {"no settings table", "DROP TABLE project_settings", PaddDbManager::NotReadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = m_dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".padd"));
        ASSERT_TRUE(QFile::copy(original, copy));
        execOn(copy, QString::fromLatin1(c.statement));
        EXPECT_EQ(PaddDbManager::makeReadonlyPaddManager(&m_repo, copy)->fileState(), c.state);
    }
    const auto newer = PaddDbManager::makeReadonlyPaddManager(
        &m_repo, m_dir.filePath(QStringLiteral("newer.padd")));
    EXPECT_EQ(newer->getFileVersion(), 2);
    EXPECT_EQ(newer->paddPresetListModel(), nullptr);
    EXPECT_EQ(PaddDbManager::verifyFile(&m_repo, m_dir.filePath(QStringLiteral("newer.padd")))
                  .presetCount,
              0);

    const auto missing = PaddDbManager::makeReadonlyPaddManager(
        &m_repo, m_dir.filePath(QStringLiteral("none.padd")));
    EXPECT_EQ(missing->fileState(), PaddDbManager::NotOpen);
    EXPECT_EQ(missing->getFileVersion(), -1);
}

// A row whose XML does not parse makes the library unusable, even with a valid signature.
TEST_F(PaddDbManagerTest, unparsableRowMakesInvalidPresets)
{
    QSqlQuery query(m_library->database());
    ASSERT_TRUE(query.exec(
        QStringLiteral("UPDATE presets SET xml='<?xml version=\"1.0\"?><broken' WHERE id=2")));
    m_library->reloadModels();
    const QString path = exported(QStringLiteral("broken.padd"));
    EXPECT_EQ(PaddDbManager::makeReadonlyPaddManager(&m_repo, path)->fileState(),
              PaddDbManager::InvalidPresets);
    EXPECT_EQ(m_library->paddPresetListModel()->presetStateInternal(1), 0);
}

TEST_F(PaddDbManagerTest, placeholderInNameIsSignedAsWritten)
{
    const QByteArray withPlaceholder = m_library->computePaddSignature();
    m_library->paddProjectSettings()->set(QStringLiteral("lib_name"), QStringLiteral("Amps 7"));
    EXPECT_NE(m_library->computePaddSignature(), withPlaceholder);
    EXPECT_EQ(withPlaceholder.size(), 28);
}

TEST_F(PaddDbManagerTest, statusTextsNameTheFileKind)
{
    EXPECT_EQ(PaddDbManager::statusAsText(PaddDbManager::SignatureInvalid),
              QStringLiteral("PADD file signature cannot be verified"));
    EXPECT_TRUE(PaddDbManager::statusAsText(6).isNull());
}

TEST_F(PaddDbManagerTest, settingsLimitVendorAndResolveNames)
{
    Lzl::PaddProjectSettings *settings = m_library->paddProjectSettings();
    for (const auto &[stored, expected] : {std::pair{255, 255}, {300, 255}, {-1, 255}, {7, 7}}) {
        settings->set(QStringLiteral("vendor_id"), stored);
        EXPECT_EQ(settings->vendorId(), Lzk::VendorId(quint8(expected))) << stored;
    }
    ZkLogCapture log;
    EXPECT_EQ(settings->resolveBrandName(QStringLiteral("b9")), QStringLiteral("b9"));
    EXPECT_TRUE(log.contains(QStringLiteral("ID not found in")));
    EXPECT_EQ(settings->resolveProductLineName(QStringLiteral("p1")), QStringLiteral("p1"));
    EXPECT_TRUE(log.contains(QStringLiteral("Brand mapping missing")));

    settings->setBrandMapping(QJsonObject{
        {QStringLiteral("product_lines"),
         QJsonObject{{QStringLiteral("z"), QStringLiteral("Zed")}, {QStringLiteral("a"), 5}}}});
    EXPECT_EQ(settings->productLineMap().keys(),
              (QStringList{QStringLiteral("a"), QStringLiteral("z")}));
    EXPECT_EQ(settings->productLineMap().value(QStringLiteral("a")), QString());
    QSignalSpy changed(settings, &Lzk::SqlSingeltonTable::somethingChanged);
    settings->setBrandMapping(settings->brandMapping());
    EXPECT_TRUE(changed.isEmpty());
}

} // namespace
