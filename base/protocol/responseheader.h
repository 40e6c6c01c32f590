#pragma once

#include "abstractheader.h"

#include <array>

namespace Lzk {

// The 12-byte version-1 reply record.
struct tHeaderResponse
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint16 replyBit = 0x8000;

    quint16 type = 0;
    quint16 status = 0;
    quint32 uniqueId = 0;
    quint16 seqNumber = 0;
    std::array<quint8, 2> data{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.type, r.status, r.uniqueId, r.seqNumber, r.data);
    }
};

// A version-1 reply over received bytes; fields past their end read as zeros.
class ResponseHeader final : public AbstractHeader
{
public:
    explicit ResponseHeader(const tHeaderResponse &record);
    // A whole received datagram, which may carry more than the record.
    explicit ResponseHeader(const QByteArray &datagram);

    ProtocolVersion protocolVersion() const override { return ProtocolVersion::V1; }
    QByteArray data() const override { return m_bytes; }
    bool isFlagSet(int bit) const override;
    bool isFinal() const override;
    bool isError() const override;
    bool isRequest() const override { return false; }
    bool isBlockTransfer() const override { return false; }
    DeviceError deviceError() const override { return {}; }
    quint32 uniqueId() const override { return record().uniqueId; }
    quint16 seqNo() const override { return record().seqNumber; }
    quint8 componentId() const override { return 255; }
    int msgType() const override { return record().type; }
    QByteArray msgData() const override;
    QString toString() const override;

private:
    tHeaderResponse record() const;

    QByteArray m_bytes;
};

} // namespace Lzk
