#include "slipframing.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

namespace Lzk {

QByteArray slipEncode(QByteArrayView packet)
{
    QByteArray frame;
    frame.reserve(packet.size() + packet.size() / 32 + 2);
    frame.append(char(Slip::End));
    for (const char c : packet) {
        const auto b = quint8(c);
        if (b == Slip::Esc) {
            frame.append(char(Slip::Esc));
            frame.append(char(Slip::EscEsc));
        } else if (b == Slip::End) {
            frame.append(char(Slip::Esc));
            frame.append(char(Slip::EscEnd));
        } else {
            frame.append(c);
        }
    }
    frame.append(char(Slip::End));
    return frame;
}

QList<QByteArray> SlipDecoder::feed(QByteArrayView bytes)
{
    QList<QByteArray> frames;
    for (const char c : bytes) {
        const auto b = quint8(c);
        if (b == Slip::End) {
            m_lastByte = b;
            if (!m_overflow && m_frame.size() >= Slip::minFrameSize)
                frames.append(m_frame);
            m_frame.clear();
            m_overflow = false;
            continue;
        }
        if (b == Slip::Esc) {
            m_lastByte = b;
            continue;
        }
        quint8 stored = b;
        if (m_lastByte == Slip::Esc) {
            if (b == Slip::EscEsc)
                stored = Slip::Esc;
            else if (b == Slip::EscEnd)
                stored = Slip::End;
        }
        m_lastByte = b;
        if (m_overflow)
            continue;
        if (m_frame.size() >= Slip::maxFrameSize) {
            qCWarning(lcProtocol) << "Dropping SLIP frame longer than" << Slip::maxFrameSize
                                  << "bytes";
            m_overflow = true;
            m_frame.clear();
            continue;
        }
        m_frame.append(char(stored));
    }
    return frames;
}

quint16 internetSum(QByteArrayView bytes)
{
    quint32 sum = 0;
    const qsizetype even = bytes.size() & ~qsizetype(1);
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    for (qsizetype i = 0; i < even; i += 2) {
        sum += quint32(p[i] << 8 | p[i + 1]);
        // Folding often keeps the sum from overflowing on any length.
        if (sum > 0xFFFF)
            sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (even < bytes.size())
        sum += quint32(p[even] << 8);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(sum);
}

std::optional<QByteArray>
buildSlipDatagram(QByteArrayView payload, quint16 sourcePort, quint16 destinationPort)
{
    if (payload.size() > maxSlipPayloadSize)
        return std::nullopt;
    tSlipUdpHeader header;
    header.sourcePort = tBe16::of(sourcePort);
    header.destinationPort = tBe16::of(destinationPort);
    header.length = tBe16::of(quint16(payload.size() + tSlipUdpHeader::byteSize));
    QByteArray datagram = recordBytes(header);
    datagram.append(payload);
    // A computed checksum of 0 goes out as 0xFFFF: 0 in the field means "no checksum".
    const quint16 checksum = quint16(~internetSum(datagram));
    header.checksum = tBe16::of(checksum == 0 ? 0xFFFF : checksum);
    storeRecord(datagram.data(), header);
    return datagram;
}

std::optional<SlipDatagram> parseSlipDatagram(const QByteArray &frame, quint16 localPort)
{
    const auto header = readRecord<tSlipUdpHeader>(frame);
    if (!header)
        return std::nullopt;
    if (header->destinationPort.value() != localPort) {
        qCDebug(lcProtocol) << "Ignoring packet on port" << header->destinationPort.value();
        return std::nullopt;
    }
    if (header->length.value() != frame.size()) {
        qCDebug(lcProtocol) << "Ignoring packet with wrong length header:" << header->length.value()
                            << ", actual size is" << frame.size();
        return std::nullopt;
    }
    if (header->checksum.value() != 0) {
        const quint16 sum = internetSum(frame);
        if (sum != 0xFFFF && sum != 0) {
            const quint16 swapped = quint16((sum << 8) | (sum >> 8));
            qCDebug(lcProtocol).noquote()
                << "Bad UDP checksum (" << QStringLiteral("0x%1").arg(swapped, 0, 16)
                << "), dropping packet.";
            return std::nullopt;
        }
    }
    return SlipDatagram{frame.mid(tSlipUdpHeader::byteSize), header->sourcePort.value()};
}

} // namespace Lzk
