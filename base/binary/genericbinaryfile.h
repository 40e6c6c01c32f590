#pragma once

#include "fileblock.h"

#include <QByteArray>

#include <vector>

namespace Lzk {

// Owns the bytes of one image. Views made over it point into these bytes and must not
// outlive it; the bytes never move after construction.
class GenericBinaryFile
{
public:
    explicit GenericBinaryFile(const QByteArray &bytes);
    // That many zero bytes.
    explicit GenericBinaryFile(qsizetype size);
    virtual ~GenericBinaryFile();
    GenericBinaryFile(const GenericBinaryFile &) = delete;
    GenericBinaryFile &operator=(const GenericBinaryFile &) = delete;

    // Throws TreeImportFailure "Filesize too small" below 60 bytes.
    FileBlock fileBlock();
    // Views carry no constness; reading code takes the image as const to say it only reads.
    FileBlock fileBlock() const;

    // Computes the CRC over the first `length` bytes with the CRC field as it is, and stores
    // it in the header. Throws TreeExportFailure when the length exceeds the image.
    void writePartialCrc(quint32 length);

    QByteArray bytes() const;
    qsizetype size() const { return static_cast<qsizetype>(m_bytes.size()); }

private:
    mutable std::vector<char> m_bytes;
};

} // namespace Lzk
