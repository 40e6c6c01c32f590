#include "v2dataexchangerprotocol.h"

#include "abstractdataexchanger.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

namespace Lzk {

namespace {

using Bit = BasicHeader::StatusBit;

QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

} // namespace

class V2DataExchangerProtocol::BlockTransferState
{
public:
    explicit BlockTransferState(V2DataExchangerProtocol *protocol)
        : p(protocol)
    {}
    virtual ~BlockTransferState() = default;

    virtual void handleBlockMsg(const QByteArray &payload) = 0;
    virtual bool isTransferring() const { return false; }
    virtual bool abort() { return false; }
    virtual bool resendBlock() { return false; }
    virtual bool hasReceivedData() const { return false; }
    virtual bool isIdle() const { return false; }
    virtual void finish() {}

protected:
    // The block record of a block message or request; logged when it is missing.
    std::optional<tV2BlockMsg> blockMsg(const QByteArray &payload) const
    {
        auto block = readRecord<tV2BlockMsg>(payload);
        if (!block) {
            qCWarning(lcProtocol).noquote()
                << "tBlock Request missing in message from" << p->peerText();
        }
        return block;
    }

    V2DataExchangerProtocol *p;
};

class V2DataExchangerProtocol::NoTransferState final : public BlockTransferState
{
public:
    using BlockTransferState::BlockTransferState;

    void handleBlockMsg(const QByteArray &) override
    {
        qCWarning(lcProtocol).noquote()
            << "Received BlockData from" << p->peerText() << "in NoTransferState. Ignoring.";
    }
    bool isIdle() const override { return true; }
};

class V2DataExchangerProtocol::FinishedTransferState final : public BlockTransferState
{
public:
    FinishedTransferState(V2DataExchangerProtocol *protocol, bool received)
        : BlockTransferState(protocol)
        , m_received(received)
    {}

    void handleBlockMsg(const QByteArray &payload) override
    {
        const auto block = blockMsg(payload);
        if (!block)
            return;
        if (m_received) {
            qCDebug(lcProtocol).noquote()
                << "Received tBlock from" << p->peerText() << "indexed as blockNo" << block->blockNo
                << ", although transfer is finished. Repeating last ACK.";
            p->sendAck();
        } else {
            qCWarning(lcProtocol).noquote() << "Received BlockData from" << p->peerText()
                                            << "in FinishedTransferState (Sending). Ignoring.";
        }
    }
    bool hasReceivedData() const override { return m_received; }

private:
    bool m_received = false;
};

class V2DataExchangerProtocol::SendingTransferState final : public BlockTransferState
{
public:
    using BlockTransferState::BlockTransferState;

    void handleBlockMsg(const QByteArray &payload) override
    {
        const auto block = blockMsg(payload);
        if (!block)
            return;
        if (block->blockNo != p->m_blockIndex + 1) {
            qCDebug(lcProtocol).noquote()
                << "Received block request from" << p->peerText() << "for blockNo" << block->blockNo
                << ", but we are at" << p->m_blockIndex << "Ignoring.";
            return;
        }
        p->m_blockIndex = block->blockNo;
        p->reportTransferProgress();
        if (p->m_blockIndex < p->m_nBlocks)
            p->sendBlock();
    }
    bool isTransferring() const override { return true; }
    bool abort() override
    {
        // Once the last block is out the device completes the command anyway.
        if (p->m_blockIndex >= p->m_nBlocks - 1)
            return false;
        p->sendCancel();
        p->resetBlockTransfer();
        return true;
    }
    bool resendBlock() override
    {
        if (p->m_blockIndex < 0)
            return false;
        p->sendBlock();
        return true;
    }
    void finish() override { p->finishTransfer(false); }
};

class V2DataExchangerProtocol::ReceivingTransferState final : public BlockTransferState
{
public:
    using BlockTransferState::BlockTransferState;

    void handleBlockMsg(const QByteArray &payload) override
    {
        const auto block = blockMsg(payload);
        if (!block)
            return;
        if (block->blockNo != p->m_blockIndex) {
            qCDebug(lcProtocol).noquote()
                << "Received tBlock from" << p->peerText() << "indexed as blockNo" << block->blockNo
                << ", but I need blockNo" << p->m_blockIndex << ". Repeating request.";
            p->sendAck();
            return;
        }
        const qsizetype bytes = payload.size() - tV2BlockMsg::byteSize;
        if (bytes > blockSize) {
            p->failTransfer(QStringLiteral("block %1 of %2 bytes").arg(block->blockNo).arg(bytes));
            return;
        }
        // A block at or past its own count would never let the transfer end.
        if (block->blockNo >= block->nBlocks || block->blockNo >= maxBlocks) {
            p->failTransfer(QStringLiteral("block %1 past the count %2")
                                .arg(block->blockNo)
                                .arg(block->nBlocks));
            return;
        }
        if (p->m_nBlocks >= 0 && p->m_nBlocks != block->nBlocks) {
            qCDebug(lcProtocol).noquote()
                << "nBlocks changed during block transfer from" << p->peerText() << ":"
                << p->m_nBlocks << "->" << block->nBlocks;
        }
        p->m_nBlocks = block->nBlocks;
        p->m_blockData.append(payload.sliced(tV2BlockMsg::byteSize));
        p->m_blockIndex = block->blockNo + 1;
        p->reportTransferProgress();
        p->sendAck();
    }
    bool isTransferring() const override { return true; }
    bool abort() override
    {
        p->sendCancel();
        p->resetBlockTransfer();
        return true;
    }
    void finish() override { p->finishTransfer(true); }
};

V2DataExchangerProtocol::V2DataExchangerProtocol(AbstractDataExchanger *exchanger,
                                                 int connectionTimeoutMs,
                                                 int replyTimeoutMs,
                                                 QObject *parent)
    : AbstractDEProtocol(exchanger, connectionTimeoutMs, parent)
    , m_replyTimeoutMs(replyTimeoutMs)
    , m_timeoutMs(replyTimeoutMs)
    , m_transferState(std::make_unique<NoTransferState>(this))
{}

V2DataExchangerProtocol::~V2DataExchangerProtocol() = default;

AbstractHeader::ProtocolVersion V2DataExchangerProtocol::protocolVersion() const
{
    return AbstractHeader::ProtocolVersion::V2;
}

bool V2DataExchangerProtocol::notifyActionNo(const BasicHeader &header)
{
    const int received = header.actionNo();
    if (header.isFlagSet(Bit::NTF))
        m_actionNo = (m_actionNo + 1) % 256;
    if (m_actionNo == received)
        return true;
    qCDebug(lcProtocol).noquote() << "Action glitch detected in msg of type"
                                  << hex(header.msgType()) << ", seqNo:" << hex(header.seqNo())
                                  << ", actionNo:" << hex(m_actionNo) << "->" << hex(received);
    m_actionNo = received;
    return false;
}

BasicHeader V2DataExchangerProtocol::currentCmdBasicHeader() const
{
    const AbstractHeaderPtr &header = currentCmd().header;
    if (!header)
        return BasicHeader();
    if (const auto *basic = dynamic_cast<const BasicHeader *>(header.get()))
        return *basic;
    return BasicHeader(header->data());
}

void V2DataExchangerProtocol::sendBlock()
{
    BasicHeader header = currentCmdBasicHeader();
    header.setFlag(Bit::BLS, false);
    const qsizetype from = qsizetype(m_blockIndex) * blockSize;
    header.setBlock(tV2BlockMsg{quint16(m_blockIndex), quint16(m_nBlocks)},
                    m_blockData.mid(from, blockSize));
    sendData(header.data());
}

void V2DataExchangerProtocol::sendAck()
{
    BasicHeader header = currentCmdBasicHeader();
    // An unknown count (-1) goes out as 0xFFFF.
    header.setBlock(tV2BlockMsg{quint16(m_blockIndex), quint16(m_nBlocks)}, QByteArray());
    sendData(header.data());
}

void V2DataExchangerProtocol::sendCancel()
{
    BasicHeader header = currentCmdBasicHeader();
    header.clearPayload();
    header.clearFlags();
    header.setFlag(Bit::RES, true);
    sendData(header.data());
}

void V2DataExchangerProtocol::sendData(const QByteArray &data)
{
    if (!exchanger()->sendDataForProtocol(this, data))
        qCCritical(lcProtocol) << "sendData called while udpSocket unavailable";
}

void V2DataExchangerProtocol::finishTransfer(bool received)
{
    setState(std::make_unique<FinishedTransferState>(this, received));
}

bool V2DataExchangerProtocol::isTransferring() const
{
    return m_transferState->isTransferring();
}

bool V2DataExchangerProtocol::initiateBlockTransfer(const DeviceCommand &cmd)
{
    if (cmd.blockData.size() > maxSendSize) {
        qCWarning(lcProtocol).noquote()
            << "Refusing block transfer of" << cmd.blockData.size() << "bytes to" << peerText()
            << ": more than" << maxSendSize << "bytes do not fit 16-bit block numbers";
        return false;
    }
    m_blockData = cmd.blockData;
    // One block also for empty data.
    m_nBlocks = int((m_blockData.size() + blockSize - 1) / blockSize);
    if (m_nBlocks == 0)
        m_nBlocks = 1;
    m_blockIndex = -1;
    setState(std::make_unique<SendingTransferState>(this));
    return true;
}

void V2DataExchangerProtocol::resetBlockTransfer()
{
    setState(std::make_unique<NoTransferState>(this));
    m_blockIndex = 0;
    m_nBlocks = -1;
    m_blockData.clear();
    m_transferFailed = false;
}

AbstractHeaderPtr V2DataExchangerProtocol::processIncomingDataInternal(const QByteArray &data)
{
    auto header = std::make_shared<BasicHeader>(data);
    const QByteArray payload = header->msgData();

    if (header->isFlagSet(Bit::WAI)) {
        const auto wait = readRecord<tV2WaitMsg>(payload);
        if (!wait) {
            qCWarning(lcProtocol).noquote()
                << "Ignoring truncated WAI packet" << header->toString() << "from" << peerText();
            return nullptr;
        }
        if (wait->flags != 0) {
            qCDebug(lcProtocol) << "Received WAI packet with unsupported flags" << wait->flags;
            return header;
        }
        m_timeoutMs = 10 * int(wait->waitUnits);
        // A late wait request must not restart the timer of a command that has ended.
        if (isBusy())
            reportTransferProgress();
        return header;
    }

    m_timeoutMs = m_replyTimeoutMs;
    if (header->isFlagSet(Bit::BLS)) {
        if (!m_transferState->isIdle()) {
            qCWarning(lcProtocol).noquote()
                << "Received StartBlockTx (BLS) from" << peerText()
                << "but transfer is already in progress. Ignoring packet.";
            return header;
        }
        RecordReader reader(payload);
        const auto size = reader.get<quint32>();
        if (!reader.ok()) {
            qCWarning(lcProtocol).noquote() << "Ignoring truncated StartBlockTx (BLS) packet"
                                            << header->toString() << "from" << peerText();
            return nullptr;
        }
        if (size == 0)
            m_nBlocks = 0;
        sendAck();
        setState(std::make_unique<ReceivingTransferState>(this));
    }
    if (header->isFlagSet(Bit::BLO))
        m_transferState->handleBlockMsg(payload);
    if (m_nBlocks == m_blockIndex)
        m_transferState->finish();
    return header;
}

QByteArray V2DataExchangerProtocol::blockTransferData(quint16) const
{
    return m_transferState->hasReceivedData() ? m_blockData : QByteArray();
}

bool V2DataExchangerProtocol::abortCmdInProgress()
{
    return m_transferState->abort();
}

bool V2DataExchangerProtocol::resendLastBlockIfApplicable()
{
    return m_transferState->resendBlock();
}

bool V2DataExchangerProtocol::readyToReport(const AbstractHeaderPtr &header) const
{
    if (m_transferFailed)
        return false;
    return header->isFinal() || m_transferState->hasReceivedData();
}

void V2DataExchangerProtocol::setState(std::unique_ptr<BlockTransferState> state)
{
    m_retiredState = std::move(m_transferState);
    m_transferState = std::move(state);
}

double V2DataExchangerProtocol::transferredFraction() const
{
    return m_nBlocks > 0 ? double(m_blockIndex) / double(m_nBlocks) : 0.0;
}

void V2DataExchangerProtocol::reportTransferProgress()
{
    reportProgress(transferredFraction());
}

void V2DataExchangerProtocol::failTransfer(const QString &reason)
{
    qCWarning(lcProtocol).noquote()
        << "Cancelling block transfer from" << peerText() << ":" << reason;
    sendCancel();
    resetBlockTransfer();
    m_transferFailed = true;
    forceCmdTimeout();
}

QString V2DataExchangerProtocol::peerText() const
{
    return QStringLiteral("0x%1").arg(uniqueId(), 0, 16);
}

} // namespace Lzk
