#pragma once

#include "bigendian16.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Lzk {

namespace Tftp {
constexpr quint16 opReadRequest = 1;
constexpr quint16 opWriteRequest = 2;
constexpr quint16 opData = 3;
constexpr quint16 opAck = 4;
constexpr quint16 opError = 5;
constexpr int blockSize = 512;
// Block numbers are 16 bits wide and the last block is always short, so a file holds fewer
// than 65535 full blocks.
constexpr qsizetype maxFileSize = qsizetype(0xFFFF) * blockSize - 1;
} // namespace Tftp

// The four bytes in front of DATA and ACK packets (an error packet has its code there).
struct tTftpHeader
{
    static constexpr qsizetype byteSize = 4;
    tBe16 opcode;
    tBe16 block;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.opcode, r.block);
    }
};

struct TftpRequest
{
    quint16 opcode = 0;
    QString fileName;
    QString mode;
};

// Opcode, then name and mode separated by zero bytes; later fields are ignored. Nothing
// when there is no opcode or the rest splits into fewer than two pieces.
std::optional<TftpRequest> parseTftpRequest(const QByteArray &datagram);
QByteArray tftpRequest(quint16 opcode, const QString &fileName, const QString &mode);
QByteArray tftpPacket(quint16 opcode, quint16 block, const QByteArray &payload = {});

} // namespace Lzk
