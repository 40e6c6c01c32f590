#include "tftppackets.h"

#include <base/core/recordcodec.h>

namespace Lzk {

std::optional<TftpRequest> parseTftpRequest(const QByteArray &datagram)
{
    const auto opcode = readRecord<tBe16>(datagram);
    if (!opcode)
        return std::nullopt;
    const QList<QByteArray> fields = datagram.mid(tBe16::byteSize).split('\0');
    if (fields.size() < 2)
        return std::nullopt;
    return TftpRequest{
        opcode->value(), QString::fromLatin1(fields.at(0)), QString::fromLatin1(fields.at(1))};
}

QByteArray tftpRequest(quint16 opcode, const QString &fileName, const QString &mode)
{
    QByteArray bytes = recordBytes(tBe16::of(opcode));
    bytes.append(fileName.toLatin1());
    bytes.append('\0');
    bytes.append(mode.toLatin1());
    bytes.append('\0');
    return bytes;
}

QByteArray tftpPacket(quint16 opcode, quint16 block, const QByteArray &payload)
{
    return recordBytes(tTftpHeader{tBe16::of(opcode), tBe16::of(block)}) + payload;
}

} // namespace Lzk
