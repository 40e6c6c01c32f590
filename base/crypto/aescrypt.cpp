#include "aescrypt.h"

#include "rijndael.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <boost/crc.hpp>

#include <QCryptographicHash>

namespace Lzk {

namespace {

// The clear head before the cipher blocks: plaintext length and its checksum.
struct tAesHead
{
    static constexpr qsizetype byteSize = 16;
    quint32 plainLength = 0;
    quint16 plainCrc = 0;
    std::array<quint8, 10> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.plainLength, r.plainCrc, r.reserved);
    }
};

constexpr int HeadBytes = int(tAesHead::byteSize);

const quint8 *bytes(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

quint8 *bytes(QByteArray &data)
{
    return reinterpret_cast<quint8 *>(data.data());
}

} // namespace

quint16 crc16T10Dif(QByteArrayView data)
{
    boost::crc_optimal<16, 0x8BB7, 0, 0, false, false> crc;
    crc.process_bytes(data.data(), size_t(data.size()));
    return crc.checksum();
}

QByteArray AesCrypt::encrypt(const QByteArray &plaintext, const QByteArray &password)
{
    const int length = int(plaintext.size());
    const int bodyBytes = Rijndael::BlockBytes * (length / Rijndael::BlockBytes + 1);
    QByteArray container(HeadBytes + bodyBytes, '\0');
    tAesHead head;
    head.plainLength = quint32(length);
    head.plainCrc = crc16T10Dif(plaintext);
    storeRecord(container.data(), head);

    const QByteArray key = QCryptographicHash::hash(password, QCryptographicHash::Md5);
    Rijndael cipher;
    cipher.init(Rijndael::CBC, Rijndael::Encrypt, bytes(key), Rijndael::Key16Bytes);
    cipher.padEncrypt(bytes(plaintext), length, bytes(container) + HeadBytes);
    return container;
}

QByteArray AesCrypt::decrypt(const QByteArray &container, const QByteArray &password)
{
    // The body must be whole blocks after a complete head; anything else is not a container
    // and is refused before a byte of it is read.
    const qsizetype bodyBytes = container.size() - HeadBytes;
    if (bodyBytes < 0 || bodyBytes % Rijndael::BlockBytes != 0) {
        qCWarning(lcCrypto) << "decrypt failed, error code" << int(Rijndael::CorruptedData);
        return {};
    }
    const quint16 storedCrc = loadRecord<tAesHead>(container.constData()).plainCrc;

    const QByteArray key = QCryptographicHash::hash(password, QCryptographicHash::Md5);
    Rijndael cipher;
    cipher.init(Rijndael::CBC, Rijndael::Decrypt, bytes(key), Rijndael::Key16Bytes);
    QByteArray plaintext(bodyBytes, Qt::Uninitialized);
    const int result
        = cipher.padDecrypt(bytes(container) + HeadBytes, int(bodyBytes), bytes(plaintext));
    if (result < 0) {
        qCWarning(lcCrypto) << "decrypt failed, error code" << result;
        return {};
    }
    plaintext.truncate(result);
    if (crc16T10Dif(plaintext) != storedCrc) {
        qCWarning(lcCrypto) << "CRC mismatch. Preset is corrupted.";
        return {};
    }
    // An empty plaintext still counts as success.
    if (plaintext.isNull())
        plaintext = QByteArray("");
    return plaintext;
}

} // namespace Lzk
