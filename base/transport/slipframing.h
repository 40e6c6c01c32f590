#pragma once

#include "bigendian16.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace Lzk {

namespace Slip {
constexpr quint8 End = 0xC0;
constexpr quint8 Esc = 0xDB;
constexpr quint8 EscEnd = 0xDC;
constexpr quint8 EscEsc = 0xDD;
// The datagram length field is 16 bits wide, so no valid frame is longer.
constexpr qsizetype maxFrameSize = 0xFFFF;
constexpr qsizetype minFrameSize = 8;
} // namespace Slip

// One frame: END, the escaped bytes, END.
QByteArray slipEncode(QByteArrayView packet);

// Turns a byte stream into frames. Frames and escapes may be split over any number of feeds.
// Frames shorter than 8 bytes are dropped; ESC END ends a frame and ESC ESC escapes the
// byte after it. A frame growing past 65,535 bytes is dropped with a warning and the bytes
// up to the next END are skipped.
class SlipDecoder
{
public:
    QList<QByteArray> feed(QByteArrayView bytes);

private:
    QByteArray m_frame;
    quint8 m_lastByte = 0;
    bool m_overflow = false;
};

// The header in front of every datagram on a serial line, big-endian.
struct tSlipUdpHeader
{
    static constexpr qsizetype byteSize = 8;
    tBe16 sourcePort;
    tBe16 destinationPort;
    tBe16 length;   // header and payload
    tBe16 checksum; // 0: none

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.sourcePort, r.destinationPort, r.length, r.checksum);
    }
};

struct SlipDatagram
{
    QByteArray payload;
    quint16 sourcePort = 0;
};

constexpr qsizetype maxSlipPayloadSize = Slip::maxFrameSize - tSlipUdpHeader::byteSize;

// The 16-bit one's-complement sum of big-endian words with end-around carry; an odd last
// byte is the high byte of a final word.
quint16 internetSum(QByteArrayView bytes);
// Header and payload; nothing for a payload longer than maxSlipPayloadSize.
std::optional<QByteArray>
buildSlipDatagram(QByteArrayView payload, quint16 sourcePort, quint16 destinationPort);
// The datagram of a frame for `localPort`, or nothing (with a debug line) when the frame is
// for another port, has a wrong length field or a bad checksum.
std::optional<SlipDatagram> parseSlipDatagram(const QByteArray &frame, quint16 localPort);

} // namespace Lzk
