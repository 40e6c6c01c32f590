#include "genericbinaryfile.h"

#include "binaryerrors.h"
#include "partialcrc.h"

namespace Lzk {

GenericBinaryFile::GenericBinaryFile(const QByteArray &bytes)
    : m_bytes(bytes.cbegin(), bytes.cend())
{}

GenericBinaryFile::GenericBinaryFile(qsizetype size)
    : m_bytes(static_cast<size_t>(std::max<qsizetype>(size, 0)), 0)
{}

GenericBinaryFile::~GenericBinaryFile() = default;

FileBlock GenericBinaryFile::fileBlock()
{
    return FileBlock(m_bytes.data(), size());
}

FileBlock GenericBinaryFile::fileBlock() const
{
    return FileBlock(m_bytes.data(), size());
}

void GenericBinaryFile::writePartialCrc(quint32 length)
{
    FileBlock header = fileBlock();
    if (qint64(length) > size())
        throw TreeExportFailure(
            QStringLiteral("Checksum range %1 exceeds image size %2").arg(length).arg(size()));
    header.setPartialCrc(crc16CcittFalse(QByteArrayView(m_bytes.data(), qsizetype(length))));
}

QByteArray GenericBinaryFile::bytes() const
{
    return QByteArray(m_bytes.data(), size());
}

} // namespace Lzk
