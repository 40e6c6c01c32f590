#pragma once

#include "devicecommand.h"

#include <QByteArray>

#include <memory>

namespace Lzk {

class AbstractDataExchanger;
class AbstractDEProtocol;

// The version-1 block-transfer acknowledgement; the device steers the transfer with it.
struct tBlockTxResponse
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint16 tagValue = 0xFEDC;
    static constexpr quint16 programAckFlags = 0x8000;

    quint16 tag = tagValue;
    quint64 pendingBlocks = 0; // bit i set: block i is still to be transferred
    quint16 ackFlags = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.tag, r.pendingBlocks, r.ackFlags);
    }
};

// One version-1 block transfer of up to 64 blocks of 504 bytes, steered by the device's
// mask of pending blocks.
class BlockTransfer final
{
public:
    static constexpr int blockSize = 504;
    static constexpr int maxBlocks = 64;
    static constexpr qsizetype maxSize = qsizetype(blockSize) * maxBlocks;
    // The block-data mark, then the block index.
    static const QByteArray BlockTxHeader;
    static constexpr qsizetype blockHeaderSize = 8;

    BlockTransfer(const DeviceCommand &cmd,
                  AbstractDataExchanger *exchanger,
                  AbstractDEProtocol *protocol);
    ~BlockTransfer();

    void handleBlockTxResponse(const tBlockTxResponse &resp);
    void handleBlockData(const QByteArray &msg);
    void sendData(const QByteArray &msg);
    void sendAck();
    bool repeatLastMsg();
    bool verifySeqNo(quint16 seqNo) const;

    bool finished() const;
    double progress() const;
    bool isRequest() const;
    const QByteArray &data() const { return m_data; }
    int nBlocks() const { return m_nBlocks; }
    quint64 pendingBlocks() const { return m_pendingBlocks; }

    // Lowest pending block; 64 when none is left.
    int nextBlock() const;
    QByteArray getBlock(int index) const;
    bool blocksLeft() const { return m_pendingBlocks != 0; }

private:
    class State;
    class InitialTransferState;
    class SendingTransferState;
    class ReceivingTransferState;
    class FinishedTransferState;

    void setState(std::unique_ptr<State> state);
    void startReceiving();
    void storeBlock(const QByteArray &msg);
    void tickOffReceivedPackage(int index);
    void finish();
    QString peerText() const;

    std::unique_ptr<State> m_state;
    std::unique_ptr<State> m_retiredState; // a state may replace itself
    DeviceCommand m_cmd;
    QByteArray m_data;
    QByteArray m_lastMsg;
    AbstractDataExchanger *m_exchanger = nullptr;
    AbstractDEProtocol *m_protocol = nullptr;
    int m_nBlocks = 0;
    quint64 m_pendingBlocks = 0;
    // Received size of the last block; the buffer is trimmed by it once, at the end.
    qsizetype m_lastBlockSize = -1;
};

} // namespace Lzk
