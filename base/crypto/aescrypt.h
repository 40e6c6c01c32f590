#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Lzk {

// CRC-16 with polynomial 0x8BB7, initial value 0, no reflection and no final XOR.
quint16 crc16T10Dif(QByteArrayView data);

// File container: a 16-byte head (plaintext length and CRC-16 of the plaintext, both
// little-endian) followed by the plaintext in AES-128-CBC with PKCS #7 padding. The key is
// the MD5 digest of the password, the initialisation vector zero.
class AesCrypt final
{
  public:
    AesCrypt() = delete;

    static QByteArray encrypt(const QByteArray &plaintext, const QByteArray &password);
    // A null byte array when the container does not decrypt or its CRC differs.
    static QByteArray decrypt(const QByteArray &container, const QByteArray &password);
};

} // namespace Lzk
