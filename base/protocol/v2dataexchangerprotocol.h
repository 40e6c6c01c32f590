#pragma once

#include "abstractdeprotocol.h"
#include "basicheader.h"

#include <memory>

namespace Lzk {

// Payload of a message with WAI set.
struct tV2WaitMsg
{
    static constexpr qsizetype byteSize = 4;
    quint8 flags = 0; // only 0 is understood
    quint8 reserved = 0;
    quint16 waitUnits = 0; // of 10 ms

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.flags, r.reserved, r.waitUnits);
    }
};

// The protocol object of a version-2 device: wait requests, block transfers of 512-byte
// blocks in both directions, the cancel message and the device's action number.
class V2DataExchangerProtocol final : public AbstractDEProtocol
{
    Q_OBJECT
public:
    static constexpr int blockSize = 512;
    static constexpr int defaultReplyTimeoutMs = 500;
    // Block numbers are 16 bits wide.
    static constexpr int maxBlocks = 0xFFFF;
    static constexpr qsizetype maxSendSize = qsizetype(maxBlocks) * blockSize;

    explicit V2DataExchangerProtocol(AbstractDataExchanger *exchanger,
                                     int connectionTimeoutMs = defaultConnectionTimeoutMs,
                                     int replyTimeoutMs = defaultReplyTimeoutMs,
                                     QObject *parent = nullptr);
    ~V2DataExchangerProtocol() override;

    AbstractHeader::ProtocolVersion protocolVersion() const override;

    // For every message with ANS set and ERR clear; false on a break in the sequence, after
    // which the device's number is expected from then on.
    bool notifyActionNo(const BasicHeader &header);

    void sendBlock();
    void sendAck();
    void sendCancel();
    void sendData(const QByteArray &data);
    BasicHeader currentCmdBasicHeader() const;
    void finishTransfer(bool received);

    bool isTransferring() const;
    int currentTimeoutMs() const { return m_timeoutMs; }
    int expectedActionNo() const { return m_actionNo; }

protected:
    bool initiateBlockTransfer(const DeviceCommand &cmd) override;
    void resetBlockTransfer() override;
    AbstractHeaderPtr processIncomingDataInternal(const QByteArray &data) override;
    QByteArray blockTransferData(quint16 seqNo) const override;
    bool abortCmdInProgress() override;
    bool resendLastBlockIfApplicable() override;
    bool readyToReport(const AbstractHeaderPtr &header) const override;
    int currentTimeout_ms() const override { return m_timeoutMs; }
    int actionNo() const override { return m_actionNo; }

private:
    class BlockTransferState;
    class NoTransferState;
    class SendingTransferState;
    class ReceivingTransferState;
    class FinishedTransferState;

    void setState(std::unique_ptr<BlockTransferState> state);
    // Transferred fraction; 0 while the count is unknown or 0.
    double transferredFraction() const;
    void reportTransferProgress();
    // A device sending bad blocks: the transfer is cancelled and the command times out.
    void failTransfer(const QString &reason);
    QString peerText() const;

    QByteArray m_blockData;
    int m_blockIndex = 0;
    int m_nBlocks = -1;
    int m_replyTimeoutMs = defaultReplyTimeoutMs;
    int m_timeoutMs = defaultReplyTimeoutMs; // the reply time-out, or the wait a device asked for
    int m_actionNo = -1;
    std::unique_ptr<BlockTransferState> m_transferState;
    // The state replaced last; kept until the next change, since a state may replace itself.
    std::unique_ptr<BlockTransferState> m_retiredState;
    // Set by a failed transfer until the command ends: nothing is reported for it any more.
    bool m_transferFailed = false;
};

} // namespace Lzk
