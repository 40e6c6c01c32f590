#pragma once

#include "abstractheader.h"

#include <QByteArray>

#include <array>
#include <optional>

namespace Lzk {

// The fixed 12 bytes in front of every version-2 message.
struct tBasicHeader
{
    static constexpr qsizetype byteSize = 12;
    quint8 msgType = 0;
    quint8 version = 1; // a datagram whose byte 1 is 1 is a version-2 message
    quint16 status = 0;
    quint32 uniqueId = 0;
    quint16 seqNo = 0;
    quint8 componentId = 0;
    quint8 actionNo = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.msgType, r.version, r.status, r.uniqueId, r.seqNo, r.componentId, r.actionNo);
    }
};

// Payload of a block message: block number, then block count.
struct tV2BlockMsg
{
    static constexpr qsizetype byteSize = 4;
    quint16 blockNo = 0;
    quint16 nBlocks = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.blockNo, r.nBlocks);
    }
};

// A 4-byte payload word; its first byte holds flags that the requests read.
struct tGenericMsg
{
    static constexpr qsizetype byteSize = 4;
    quint8 flags = 0;
    std::array<quint8, 3> data{};

    friend bool operator==(const tGenericMsg &, const tGenericMsg &) = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.flags, r.data);
    }
};

// A whole version-2 message, header and payload, in one implicitly shared byte array.
// Received bytes are wrapped unchecked; every reader stops at their end and reads zeros past it.
class BasicHeader final : public AbstractHeader
{
public:
    enum class StatusBit : quint8 {
        RES = 0, // a reply
        EXP = 1, // further replies follow
        REQ = 2, // asks for data
        ERR = 3, // payload begins with an error record
        BLS = 4, // block transfer starts: payload begins with the 32-bit total size
        BLO = 5, // block message: payload begins with a tV2BlockMsg
        WAI = 6, // the device asks to wait
        NTF = 7, // notification advancing the action number
        ANS = 8, // actionNo is meaningful
    };
    // Message types are known by number only.
    enum class MsgType : quint8 {};

    BasicHeader();
    explicit BasicHeader(const QByteArray &message);

    bool isValid() const;

    ProtocolVersion protocolVersion() const override { return ProtocolVersion::V2; }
    QByteArray data() const override { return m_message; }
    bool isFlagSet(int bit) const override;
    bool isFlagSet(StatusBit bit) const { return isFlagSet(int(bit)); }
    bool isFinal() const override;
    bool isError() const override;
    bool isRequest() const override;
    bool isBlockTransfer() const override;
    DeviceError deviceError() const override;
    quint32 uniqueId() const override;
    quint16 seqNo() const override;
    quint8 componentId() const override;
    int msgType() const override;
    QByteArray msgData() const override;
    QString toString() const override;

    MsgType msgTypeEnum() const { return MsgType(msgType()); }
    quint8 actionNo() const;
    std::optional<tGenericMsg> genericMsg() const;

    void setMsgType(MsgType type);
    void setFlag(StatusBit bit, bool on);
    void clearFlags();
    void setUniqueId(quint32 id);
    void setSeqNo(quint16 seqNo);
    void setComponentId(quint8 componentId);
    // Also sets ANS.
    void setActionNo(quint8 actionNo);

    // A negative length appends a zero-terminated text; a null pointer appends nothing.
    void addData(const char *bytes, qsizetype length);
    void addByteArray(const QByteArray &bytes);
    void clearPayload();
    // Puts the 32-bit size in front of any payload already present.
    void insertBlockSize(int size);
    void addGenericMsg(MsgType type);
    void setError(const DeviceError &error);
    // Replaces the payload by a block message; EXP tells the device whether more follows.
    void setBlock(const tV2BlockMsg &block, const QByteArray &blockBytes);

private:
    tBasicHeader fields() const;
    void padHeader();
    void setFields(const tBasicHeader &fields);
    template <typename Change> void edit(const Change &change);

    QByteArray m_message;
};

// At least a header and byte 1 equal to 1.
bool hasBasicHeader(const QByteArray &data);
quint32 buildUniqueId(quint32 high, quint32 low);

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::BasicHeader)
