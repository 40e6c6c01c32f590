#include "firmwarecrypt.h"

#include "keysettings.h"

#include <base/core/recordcodec.h>
#include <base/crypto/rijndael.h>
#include <domain/core/logging.h>

namespace Lzl {

namespace {

using Lzk::Rijndael;

constexpr int KeyBytes = 32;

// The clear head of a firmware container.
struct tFirmwareHead
{
    static constexpr qsizetype byteSize = 48;
    std::array<char, 8> tag{};
    quint16 flags = 0;
    std::array<quint8, 6> reserved{};
    std::array<char, 32> checkPattern{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.tag, r.flags, r.reserved, r.checkPattern);
    }
};

constexpr int HeadBytes = int(tFirmwareHead::byteSize);
constexpr int CheckPatternOffset = 16;
constexpr int CheckPatternBytes = 32;

const quint8 *bytes(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

// Key and vector sizes are checked before the cipher reads them.
int initCipher(Rijndael &cipher,
               Rijndael::Direction direction,
               const QByteArray &key,
               const QByteArray &initVector)
{
    if (key.size() != KeyBytes)
        return Rijndael::UnsupportedKeyLength;
    if (initVector.size() != Rijndael::BlockBytes)
        return Rijndael::CorruptedData;
    return cipher.init(
        Rijndael::CBC, direction, bytes(key), Rijndael::Key32Bytes, bytes(initVector));
}

} // namespace

QByteArray decryptFw(const QByteArray &data, const QByteArray &key, QByteArray initVector)
{
    QByteArray output(data.size(), Qt::Uninitialized);
    Rijndael cipher;
    int result = initCipher(cipher, Rijndael::Decrypt, key, initVector);
    if (result == Rijndael::Success) {
        const int wholeBlocks = int(data.size() / Rijndael::BlockBytes) * Rijndael::BlockBytes;
        result = cipher.padDecrypt(
            bytes(data), wholeBlocks, reinterpret_cast<quint8 *>(output.data()));
    }
    if (result < 0) {
        qCCritical(lcDomainCrypto) << "Decrypt failed, errorcode:" << result;
        return {};
    }
    output.truncate(result);
    return output.isNull() ? QByteArray("") : output;
}

QByteArray encryptFw(const QByteArray &data, const QByteArray &key, QByteArray initVector)
{
    const qsizetype length = Rijndael::BlockBytes * (data.size() / Rijndael::BlockBytes + 1);
    QByteArray output(length, Qt::Uninitialized);
    Rijndael cipher;
    int result = initCipher(cipher, Rijndael::Encrypt, key, initVector);
    if (result == Rijndael::Success) {
        result = cipher.padEncrypt(
            bytes(data), int(data.size()), reinterpret_cast<quint8 *>(output.data()));
    }
    if (result < 0) {
        qCCritical(lcDomainCrypto) << "Encrypt failed, errorcode:" << result;
        return {};
    }
    return output;
}

QByteArray decryptFirmwareContainer(const QByteArray &container)
{
    if (container.size() < HeadBytes) {
        qCDebug(lcDomainCrypto) << "too small file";
        return {};
    }
    const QByteArray checkPattern = FwCheckPattern;
    if (checkPattern.size() != CheckPatternBytes
        || container.mid(CheckPatternOffset, CheckPatternBytes) != checkPattern) {
        qCDebug(lcDomainCrypto) << "unexpected header data";
        return {};
    }
    if (Lzk::loadRecord<tFirmwareHead>(container.constData()).flags != 0) {
        qCDebug(lcDomainCrypto) << "unexpected header flags";
        return {};
    }
    const QByteArray plain = decryptFw(container.mid(HeadBytes),
                                       QByteArray::fromBase64(FwEncryptionPw),
                                       container.mid(CheckPatternOffset, Rijndael::BlockBytes));
    if (plain.isNull())
        return {};
    return container.left(7) + 'U' + plain;
}

} // namespace Lzl
