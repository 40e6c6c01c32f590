#include <base/crypto/rijndael.h>

#include <gtest/gtest.h>

#include <QByteArray>

#include <vector>

using Lzk::Rijndael;

namespace {

const quint8 *u8(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

QByteArray bytesOf(const std::vector<quint8> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
}

Rijndael::KeyLength keyLengthOf(const QByteArray &key)
{
    return key.size() == 16   ? Rijndael::Key16Bytes
           : key.size() == 24 ? Rijndael::Key24Bytes
                              : Rijndael::Key32Bytes;
}

// Runs the unpadded block operation in one direction and returns the output.
QByteArray runBlocks(Rijndael::Mode mode,
                     Rijndael::Direction direction,
                     const QByteArray &key,
                     const QByteArray &iv,
                     const QByteArray &input)
{
    Rijndael cipher;
    EXPECT_EQ(
        cipher.init(mode, direction, u8(key), keyLengthOf(key), iv.isEmpty() ? nullptr : u8(iv)),
        Rijndael::Success);
    std::vector<quint8> out(size_t(input.size()));
    const int bits = int(input.size()) * 8;
    const int done = direction == Rijndael::Encrypt
                         ? cipher.blockEncrypt(u8(input), bits, out.data())
                         : cipher.blockDecrypt(u8(input), bits, out.data());
    EXPECT_EQ(done, bits);
    return bytesOf(out);
}

const QByteArray Sp800Plaintext
    = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const QByteArray Sp800Iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray Key128 = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray Key192 = QByteArray::fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray Key256
    = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");

} // namespace

TEST(Rijndael, fips197SingleBlockVectors)
{
    struct Case
    {
        const char *key;
        const char *cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QByteArray key = QByteArray::fromHex(c.key);
        const QByteArray expected = QByteArray::fromHex(c.cipher);
        EXPECT_EQ(runBlocks(Rijndael::ECB, Rijndael::Encrypt, key, {}, plain), expected);
        EXPECT_EQ(runBlocks(Rijndael::ECB, Rijndael::Decrypt, key, {}, expected), plain);
    }
}

TEST(Rijndael, sp80038aEcbAndCbcVectors)
{
    struct Case
    {
        const char *name;
        Rijndael::Mode mode;
        QByteArray key;
        const char *cipher;
    };
    const Case cases[] = {
        {"ECB-AES128",
         Rijndael::ECB,
         Key128,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {"ECB-AES192",
         Rijndael::ECB,
         Key192,
         "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
         "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
        {"ECB-AES256",
         Rijndael::ECB,
         Key256,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {"CBC-AES128",
         Rijndael::CBC,
         Key128,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"CBC-AES192",
         Rijndael::CBC,
         Key192,
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"CBC-AES256",
         Rijndael::CBC,
         Key256,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = QByteArray::fromHex(c.cipher);
        EXPECT_EQ(runBlocks(c.mode, Rijndael::Encrypt, c.key, Sp800Iv, Sp800Plaintext), expected);
        EXPECT_EQ(runBlocks(c.mode, Rijndael::Decrypt, c.key, Sp800Iv, expected), Sp800Plaintext);
    }
}

// The published 1-bit CFB vectors cover 16 bits; CFB is a stream, so the first 16 bits of a
// whole-block run must match them.
TEST(Rijndael, sp80038aCfb1VectorsAndRoundTrip)
{
    struct Case
    {
        const char *name;
        QByteArray key;
        const char *first16Bits;
    };
    const Case cases[] = {
        {"CFB1-AES128", Key128, "68b3"},
        {"CFB1-AES192", Key192, "9359"},
        {"CFB1-AES256", Key256, "9029"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray cipher
            = runBlocks(Rijndael::CFB1, Rijndael::Encrypt, c.key, Sp800Iv, Sp800Plaintext);
        EXPECT_EQ(cipher.left(2), QByteArray::fromHex(c.first16Bits));
        EXPECT_EQ(runBlocks(Rijndael::CFB1, Rijndael::Decrypt, c.key, Sp800Iv, cipher),
                  Sp800Plaintext);
    }
}

TEST(Rijndael, paddedCbcAddsOneToSixteenBytesAndRestartsFromTheVector)
{
    for (const int length : {0, 1, 15, 16, 17, 64}) {
        SCOPED_TRACE(length);
        const QByteArray plain = Sp800Plaintext.left(length);
        Rijndael enc;
        ASSERT_EQ(
            enc.init(
                Rijndael::CBC, Rijndael::Encrypt, u8(Key256), Rijndael::Key32Bytes, u8(Sp800Iv)),
            Rijndael::Success);
        const int expectedSize = 16 * (length / 16 + 1);
        std::vector<quint8> first(static_cast<size_t>(expectedSize));
        std::vector<quint8> second(first.size());
        ASSERT_EQ(enc.padEncrypt(u8(plain), length, first.data()), expectedSize);
        // Each call starts the chain from the vector given to init.
        ASSERT_EQ(enc.padEncrypt(u8(plain), length, second.data()), expectedSize);
        EXPECT_EQ(first, second);
        if (length == 64) {
            EXPECT_EQ(bytesOf(first).left(64),
                      QByteArray::fromHex(
                          "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                          "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"));
        }

        Rijndael dec;
        ASSERT_EQ(
            dec.init(
                Rijndael::CBC, Rijndael::Decrypt, u8(Key256), Rijndael::Key32Bytes, u8(Sp800Iv)),
            Rijndael::Success);
        std::vector<quint8> back(static_cast<size_t>(expectedSize));
        ASSERT_EQ(dec.padDecrypt(first.data(), expectedSize, back.data()), length);
        EXPECT_EQ(bytesOf(back).left(length), plain);
    }
}

TEST(Rijndael, resultCodes)
{
    const quint8 *key = u8(Key128);
    std::vector<quint8> out(64);
    const QByteArray twenty(20, 'x');
    const QByteArray block(16, 'x');

    Rijndael r;
    EXPECT_EQ(r.init(Rijndael::Mode(3), Rijndael::Encrypt, key, Rijndael::Key16Bytes),
              Rijndael::UnsupportedMode);
    EXPECT_EQ(r.init(Rijndael::CBC, Rijndael::Direction(2), key, Rijndael::Key16Bytes),
              Rijndael::UnsupportedDirection);
    EXPECT_EQ(r.init(Rijndael::CBC, Rijndael::Encrypt, key, Rijndael::KeyLength(3)),
              Rijndael::UnsupportedKeyLength);
    EXPECT_EQ(r.init(Rijndael::CBC, Rijndael::Encrypt, nullptr, Rijndael::Key16Bytes),
              Rijndael::BadKey);
    // A failed init leaves the object unusable.
    EXPECT_EQ(r.padDecrypt(u8(block), 16, out.data()), Rijndael::NotInitialized);
    EXPECT_EQ(r.padEncrypt(u8(block), 16, out.data()), Rijndael::NotInitialized);

    Rijndael enc;
    ASSERT_EQ(enc.init(Rijndael::CBC, Rijndael::Encrypt, key, Rijndael::Key16Bytes), 0);
    EXPECT_EQ(enc.rounds(), 10);
    EXPECT_EQ(enc.padDecrypt(u8(block), 16, out.data()), Rijndael::BadDirection);
    EXPECT_EQ(enc.blockDecrypt(u8(block), 128, out.data()), Rijndael::BadDirection);
    EXPECT_EQ(enc.padEncrypt(nullptr, 16, out.data()), 0);
    EXPECT_EQ(enc.padEncrypt(u8(block), -1, out.data()), 0);

    Rijndael dec;
    ASSERT_EQ(dec.init(Rijndael::CBC, Rijndael::Decrypt, key, Rijndael::Key16Bytes), 0);
    EXPECT_EQ(dec.padEncrypt(u8(block), 16, out.data()), Rijndael::BadDirection);
    EXPECT_EQ(dec.padDecrypt(u8(twenty), 20, out.data()), Rijndael::CorruptedData);
    EXPECT_EQ(dec.padDecrypt(u8(block), 0, out.data()), 0);

    Rijndael cfb;
    ASSERT_EQ(cfb.init(Rijndael::CFB1, Rijndael::Encrypt, u8(Key256), Rijndael::Key32Bytes), 0);
    EXPECT_EQ(cfb.rounds(), 14);
    EXPECT_EQ(cfb.padEncrypt(u8(block), 16, out.data()), Rijndael::UnsupportedMode);
}

TEST(Rijndael, padDecryptRejectsBadPadding)
{
    // Encrypt raw blocks whose last byte is not a valid pad, then decrypt with padding.
    struct Case
    {
        const char *name;
        QByteArray lastBlock;
    };
    QByteArray inconsistent(16, char(3));
    inconsistent[13] = 2;
    const Case cases[] = {
        {"pad byte 0", QByteArray(16, '\0')},
        {"pad byte 17", QByteArray(16, char(17))},
        {"pad bytes differ", inconsistent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray cipher
            = runBlocks(Rijndael::CBC, Rijndael::Encrypt, Key128, Sp800Iv, c.lastBlock);
        Rijndael dec;
        ASSERT_EQ(
            dec.init(
                Rijndael::CBC, Rijndael::Decrypt, u8(Key128), Rijndael::Key16Bytes, u8(Sp800Iv)),
            0);
        std::vector<quint8> out(16);
        EXPECT_EQ(dec.padDecrypt(u8(cipher), 16, out.data()), Rijndael::CorruptedData);
    }
}
