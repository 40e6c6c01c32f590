#include <base/crypto/aescrypt.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <tests/support/logcapture.h>
#include <thread>
#include <vector>

using Lzk::AesCrypt;

namespace {

const QByteArray Password = "test password";

// Computed outside the program: the head written by hand, the body with
// "openssl enc -aes-128-cbc -K <md5 of the password> -iv 0", the CRC by a bitwise
// CRC-16/T10-DIF.
const QByteArray ExternalPlaintext = "<preset name=\"Club\">\n  <gain>-3.5</gain>\n</preset>\n";
const QByteArray ExternalContainer
    = QByteArray::fromHex("3300000072c000000000000000000000c125ba89d00de780380d4d933d439b19"
                          "cf20a1dfadef54f08d63a6a063a70d4060d2d2cdb22cd4dfca0a74727c62047a"
                          "73de4fcee3b35350263acc5204464d1e");

quint16 bitwiseCrc(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        crc ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x8BB7) : quint16(crc << 1);
    }
    return crc;
}

// Reads a container without the program's cipher code: OpenSSL's own CBC and padding.
QByteArray independentDecrypt(const QByteArray &container, const QByteArray &password)
{
    const QByteArray key = QCryptographicHash::hash(password, QCryptographicHash::Md5);
    const QByteArray iv(16, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(container.size(), '\0');
    int n1 = 0, n2 = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(container.constData()) + 16;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const bool ok = EVP_DecryptInit_ex(ctx,
                                       EVP_aes_128_cbc(),
                                       nullptr,
                                       reinterpret_cast<const unsigned char *>(key.constData()),
                                       reinterpret_cast<const unsigned char *>(iv.constData()))
                        == 1
                    && EVP_DecryptUpdate(ctx, o, &n1, in, int(container.size() - 16)) == 1
                    && EVP_DecryptFinal_ex(ctx, o + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out.left(n1 + n2) : QByteArray();
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray data(size, '\0');
    for (char &c : data)
        c = char(rng.bounded(256));
    return data;
}

} // namespace

TEST(AesCrypt, crc16CheckValue)
{
    EXPECT_EQ(Lzk::crc16T10Dif("123456789"), 0xD0DB);
    EXPECT_EQ(Lzk::crc16T10Dif(""), 0);
    const QByteArray data = randomBytes(1000, 7);
    EXPECT_EQ(Lzk::crc16T10Dif(data), bitwiseCrc(data));
}

TEST(AesCrypt, matchesAContainerWrittenOutsideTheProgram)
{
    EXPECT_EQ(AesCrypt::encrypt(ExternalPlaintext, Password), ExternalContainer);
    EXPECT_EQ(AesCrypt::decrypt(ExternalContainer, Password), ExternalPlaintext);
}

TEST(AesCrypt, containerLayoutAndRoundTrip)
{
    struct Case
    {
        int length;
        int containerSize;
    };
    const Case cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 48}, {17, 48}, {1000, 1024}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray plain = randomBytes(c.length, quint32(c.length));
        const QByteArray container = AesCrypt::encrypt(plain, Password);
        ASSERT_EQ(container.size(), c.containerSize);
        const auto *head = reinterpret_cast<const uchar *>(container.constData());
        EXPECT_EQ(qFromLittleEndian<quint32>(head), quint32(c.length));
        EXPECT_EQ(qFromLittleEndian<quint16>(head + 4), bitwiseCrc(plain));
        EXPECT_EQ(container.mid(6, 10), QByteArray(10, '\0'));

        EXPECT_EQ(independentDecrypt(container, Password), plain);
        const QByteArray back = AesCrypt::decrypt(container, Password);
        EXPECT_FALSE(back.isNull());
        EXPECT_EQ(back, plain);
    }
}

TEST(AesCrypt, headFieldsOnDecrypt)
{
    const QByteArray plain = "some preset";
    const QByteArray container = AesCrypt::encrypt(plain, Password);

    QByteArray otherLength = container;
    otherLength[0] = char(0x7F);
    EXPECT_EQ(AesCrypt::decrypt(otherLength, Password), plain);

    QByteArray otherCrc = container;
    otherCrc[4] = char(otherCrc[4] ^ 1);
    ZkTest::LogCapture capture;
    EXPECT_TRUE(AesCrypt::decrypt(otherCrc, Password).isNull());
    ASSERT_EQ(capture.messages().size(), 1);
    EXPECT_EQ(capture.messages().first().type, QtWarningMsg);
    EXPECT_EQ(capture.texts().first(), "CRC mismatch. Preset is corrupted.");
}

TEST(AesCrypt, wrongPasswordGivesNullAndOneWarning)
{
    const QByteArray container = AesCrypt::encrypt(randomBytes(300, 3), Password);
    ZkTest::LogCapture capture;
    EXPECT_TRUE(AesCrypt::decrypt(container, "other password").isNull());
    ASSERT_EQ(capture.messages().size(), 1);
    const QString text = capture.texts().first();
    EXPECT_TRUE(text == "decrypt failed, error code -7"
                || text == "CRC mismatch. Preset is corrupted.")
        << text.toStdString();
}

// Input that cannot be a container is refused without reading beyond it.
TEST(AesCrypt, shortOrRaggedInput)
{
    struct Case
    {
        QByteArray input;
        bool accepted;
    };
    QByteArray headWithCrc(16, '\0');
    headWithCrc[4] = 1;
    const Case cases[] = {
        {QByteArray(), false},
        {QByteArray(3, 'x'), false},
        {QByteArray(15, '\0'), false},
        {QByteArray(16, '\0'), true}, // empty body, stored CRC 0: the empty plaintext
        {headWithCrc, false},
        {QByteArray(17, '\0'), false},
        {QByteArray(31, '\0'), false},
        {AesCrypt::encrypt("abc", Password) + "x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.size());
        ZkTest::LogCapture capture;
        const QByteArray result = AesCrypt::decrypt(c.input, Password);
        if (c.accepted) {
            EXPECT_FALSE(result.isNull());
            EXPECT_TRUE(result.isEmpty());
            EXPECT_TRUE(capture.messages().isEmpty());
        } else {
            EXPECT_TRUE(result.isNull());
            ASSERT_EQ(capture.messages().size(), 1);
            EXPECT_EQ(capture.messages().first().type, QtWarningMsg);
        }
    }
}

TEST(AesCrypt, threadsEncryptAndDecryptAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                const QByteArray plain = randomBytes(100 + i * 7, quint32(t * 1000 + i));
                if (AesCrypt::decrypt(AesCrypt::encrypt(plain, Password), Password) != plain)
                    ++failures[size_t(t)];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
