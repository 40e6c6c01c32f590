#pragma once

#include <QByteArray>

namespace Lzl {

// AES-256-CBC with PKCS #7 padding over a firmware body; key 32 bytes, initVector 16.
// Bytes after the last whole block are ignored. A null byte array on failure.
QByteArray decryptFw(const QByteArray &data, const QByteArray &key, QByteArray initVector);
// The inverse of decryptFw; writes no container head.
QByteArray encryptFw(const QByteArray &data, const QByteArray &key, QByteArray initVector);

// Turns an encrypted firmware container (48-byte head with the build's check pattern, then
// the body) into the plain image: the head's family tag, ")FWU" and the decrypted body.
// An empty byte array when the container is not one of this build's.
QByteArray decryptFirmwareContainer(const QByteArray &container);

} // namespace Lzl
