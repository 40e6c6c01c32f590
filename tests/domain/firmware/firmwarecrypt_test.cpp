#include <domain/firmware/firmwarecrypt.h>
#include <domain/firmware/keysettings.h>

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <tests/support/logcapture.h>

using namespace Lzl;

namespace {

QByteArray sequence(int from, int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data.append(char(from + i));
    return data;
}

const QByteArray TestKey = sequence(0, 32);
const QByteArray TestPattern = sequence(100, 32);

// A container written the way the firmware build writes one, with this test's key.
QByteArray makeContainer(const QByteArray &body, const QByteArray &family = ")ZPR")
{
    QByteArray head = family + ")FWE" + QByteArray(8, '\0') + TestPattern;
    return head + encryptFw(body, TestKey, TestPattern.left(16));
}

class FirmwareContainer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        const QString path = m_tmp.filePath("keys.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Encryption]\nFirmwareKey=\"" + TestKey.toBase64()
                   + "\"\nFilePassword=p\n"
                     "FirmwareCheckPattern="
                   + TestPattern.toHex() + "\n");
        file.close();
        setKeySettingsFile(path);
        QLoggingCategory::setFilterRules("zk.domain.crypto.debug=true");
    }

    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    QTemporaryDir m_tmp;
};

} // namespace

TEST(FirmwareCipher, matchesABodyEncryptedOutsideTheProgram)
{
    // openssl enc -aes-256-cbc -K 000102..1f -iv 6465..73 over the plaintext below.
    const QByteArray plain = "firmware image bytes 0123456789";
    const QByteArray cipher
        = QByteArray::fromHex("b942ad0932b16229ae899a430d819b0f8add5167a3a7e282a708a2083e28464c");
    const QByteArray iv = sequence(100, 16);
    EXPECT_EQ(encryptFw(plain, TestKey, iv), cipher);
    EXPECT_EQ(decryptFw(cipher, TestKey, iv), plain);
    // Bytes after the last whole block are ignored.
    EXPECT_EQ(decryptFw(cipher + "tail", TestKey, iv), plain);
}

TEST(FirmwareCipher, failuresLogOnlyTheCode)
{
    const QByteArray iv(16, '\0');
    const QByteArray cipher = encryptFw(QByteArray(100, 'f'), TestKey, iv);
    struct Case
    {
        const char *name;
        QByteArray data;
        QByteArray key;
        QByteArray iv;
        const char *message;
    };
    const Case cases[] = {
        {"other key", cipher, sequence(1, 32), iv, "Decrypt failed, errorcode: -7"},
        {"short key", cipher, sequence(0, 16), iv, "Decrypt failed, errorcode: -3"},
        {"short vector", cipher, TestKey, QByteArray(8, '\0'), "Decrypt failed, errorcode: -7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture capture;
        EXPECT_TRUE(decryptFw(c.data, c.key, c.iv).isNull());
        ASSERT_EQ(capture.messages().size(), 1);
        EXPECT_EQ(capture.messages().first().type, QtCriticalMsg);
        EXPECT_EQ(capture.texts().first(), c.message);
    }
    ZkTest::LogCapture capture;
    EXPECT_TRUE(encryptFw("x", sequence(0, 8), iv).isNull());
    EXPECT_EQ(capture.texts(), QStringList{"Encrypt failed, errorcode: -3"});

    const QByteArray empty = decryptFw(QByteArray(), TestKey, iv);
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(FirmwareContainer, decryptsToThePlainImage)
{
    QByteArray body;
    for (int i = 0; i < 5000; ++i)
        body.append(char(i * 7));
    const QByteArray image = decryptFirmwareContainer(makeContainer(body, ")GXN"));
    EXPECT_EQ(image.left(8), ")GXN)FWU");
    EXPECT_EQ(image.mid(8), body);

    // No body at all: the head of the image alone.
    const QByteArray headOnly = makeContainer({}).left(48);
    EXPECT_EQ(decryptFirmwareContainer(headOnly), ")ZPR)FWU");
}

TEST_F(FirmwareContainer, refusesWhatIsNotAContainerOfThisBuild)
{
    const QByteArray good = makeContainer("payload");
    QByteArray flags = good;
    flags[8] = 1;
    QByteArray pattern = good;
    pattern[40] = char(pattern[40] ^ 0x10);
    QByteArray otherKey
        = good.left(48) + encryptFw("payload", sequence(5, 32), TestPattern.left(16));

    struct Case
    {
        const char *name;
        QByteArray container;
        QtMsgType type;
        const char *message;
    };
    const Case cases[] = {
        {"47 bytes", good.left(47), QtDebugMsg, "too small file"},
        {"pattern", pattern, QtDebugMsg, "unexpected header data"},
        {"flags", flags, QtDebugMsg, "unexpected header flags"},
        {"other key", otherKey, QtCriticalMsg, "Decrypt failed, errorcode: -7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture capture;
        EXPECT_TRUE(decryptFirmwareContainer(c.container).isEmpty());
        ASSERT_EQ(capture.messages().size(), 1);
        EXPECT_EQ(capture.messages().first().type, c.type);
        EXPECT_EQ(capture.texts().first(), c.message);
    }
}
