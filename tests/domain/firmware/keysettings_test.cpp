#include <domain/firmware/keysettings.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <tests/support/logcapture.h>
#include <tests/support/tempfiles.h>

using namespace Lzl;

using ZkTest::writeFile;

TEST(KeySettings, buildSuppliesValidKeysBesideTheProgram)
{
    ZkTest::LogCapture capture;
    const KeySettings keys = readKeySettings(defaultKeySettingsPath());
    EXPECT_EQ(QByteArray::fromBase64(keys.firmwareKeyBase64).size(), 32);
    EXPECT_FALSE(keys.filePassword.isEmpty());
    EXPECT_EQ(keys.firmwareCheckPattern.size(), 32);
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST(KeySettings, globalsReadTheConfiguredFile)
{
    const QTemporaryDir tmp;
    const QString path = tmp.filePath("keys.ini");
    const QByteArray key = QByteArray(32, 'k').toBase64();
    writeFile(path,
              "[Encryption]\nFirmwareKey=\"" + key
                  + "\"\nFilePassword=\"pass, word\"\n"
                    "FirmwareCheckPattern="
                  + QByteArray(64, 'a') + "\n");
    setKeySettingsFile(path);
    EXPECT_EQ(QByteArray(FwEncryptionPw), key);
    EXPECT_EQ(FileEncryptionPw.value(), "pass, word");
    EXPECT_EQ(QByteArray(FwCheckPattern), QByteArray(32, char(0xAA)));
}

// Bad values stay empty, so nothing is encrypted with a half-read key, and the report names
// the key but never shows a value.
TEST(KeySettings, malformedValuesAreReportedByNameOnly)
{
    const QTemporaryDir tmp;
    const QString path = tmp.filePath("keys.ini");
    writeFile(path,
              "[Encryption]\nFirmwareKey=" + QByteArray(16, 's').toBase64()
                  + "\nFirmwareCheckPattern=SECRETSECRET\nDddSignatureSalt=SECRETshort\n");
    ZkTest::LogCapture capture;
    const KeySettings keys = readKeySettings(path);
    EXPECT_TRUE(keys.firmwareKeyBase64.isEmpty());
    EXPECT_TRUE(keys.filePassword.isEmpty());
    EXPECT_TRUE(keys.firmwareCheckPattern.isEmpty());
    EXPECT_TRUE(keys.dddSignatureSalt.isEmpty());
    EXPECT_TRUE(keys.paddSignatureSalt.isEmpty());

    const QStringList texts = capture.texts();
    ASSERT_EQ(texts.size(), 5);
    EXPECT_TRUE(texts.at(0).contains("FirmwareKey"));
    EXPECT_TRUE(texts.at(1).contains("FilePassword"));
    EXPECT_TRUE(texts.at(2).contains("FirmwareCheckPattern"));
    EXPECT_TRUE(texts.at(3).contains("DddSignatureSalt"));
    EXPECT_TRUE(texts.at(4).contains("PaddSignatureSalt"));
    for (const QString &text : texts) {
        EXPECT_FALSE(text.contains("SECRET"));
        EXPECT_FALSE(text.contains(QString::fromLatin1(QByteArray(16, 's').toBase64())));
    }

    const KeySettings none = readKeySettings(tmp.filePath("missing.ini"));
    EXPECT_TRUE(none.filePassword.isEmpty());
    EXPECT_EQ(capture.messages().size(), 6);
    EXPECT_EQ(capture.messages().last().type, QtCriticalMsg);
}
