#include "blocktransfer.h"

#include "abstractdataexchanger.h"
#include "abstractdeprotocol.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <bit>

namespace Lzk {

const QByteArray BlockTransfer::BlockTxHeader = QByteArray::fromHex("DEADBABE0815FF");

class BlockTransfer::State
{
public:
    explicit State(BlockTransfer *transfer)
        : t(transfer)
    {}
    virtual ~State() = default;

    virtual void onBlockTxResponse() { ignore("BlockTxResponse"); }
    virtual void handleBlockData(const QByteArray &) { ignore("BlockData"); }
    virtual bool isFinished() const { return false; }
    virtual double progress() const
    {
        return t->m_nBlocks > 0 ? double(t->nextBlock()) / double(t->m_nBlocks) : 0.0;
    }

protected:
    virtual const char *name() const = 0;
    void ignore(const char *what) const
    {
        qCWarning(lcProtocol).noquote() << "Received" << what << "from" << t->peerText() << "in"
                                        << QLatin1String(name()) + QLatin1String(". Ignoring.");
    }

    BlockTransfer *t;
};

class BlockTransfer::InitialTransferState final : public State
{
public:
    using State::State;
    void onBlockTxResponse() override { t->startReceiving(); }
    double progress() const override { return 0.0; }

private:
    const char *name() const override { return "InitialTransferState"; }
};

class BlockTransfer::SendingTransferState final : public State
{
public:
    using State::State;
    void onBlockTxResponse() override
    {
        if (!t->blocksLeft()) {
            t->finish();
            return;
        }
        const int index = t->nextBlock();
        QByteArray msg = BlockTxHeader;
        msg.append(char(quint8(index)));
        msg.append(t->getBlock(index));
        t->sendData(msg);
    }

private:
    const char *name() const override { return "SendingTransferState"; }
};

class BlockTransfer::ReceivingTransferState final : public State
{
public:
    using State::State;
    void handleBlockData(const QByteArray &msg) override { t->storeBlock(msg); }

private:
    const char *name() const override { return "ReceivingTransferState"; }
};

class BlockTransfer::FinishedTransferState final : public State
{
public:
    using State::State;
    bool isFinished() const override { return true; }
    double progress() const override { return 1.0; }

private:
    const char *name() const override { return "FinishedTransferState"; }
};

BlockTransfer::BlockTransfer(const DeviceCommand &cmd,
                             AbstractDataExchanger *exchanger,
                             AbstractDEProtocol *protocol)
    : m_cmd(cmd)
    , m_data(cmd.blockData)
    , m_exchanger(exchanger)
    , m_protocol(protocol)
    , m_nBlocks(int(cmd.blockData.size() / blockSize + 1))
{
    if (isRequest())
        m_state = std::make_unique<InitialTransferState>(this);
    else
        m_state = std::make_unique<SendingTransferState>(this);
}

BlockTransfer::~BlockTransfer() = default;

void BlockTransfer::handleBlockTxResponse(const tBlockTxResponse &resp)
{
    m_pendingBlocks = resp.pendingBlocks;
    m_state->onBlockTxResponse();
}

void BlockTransfer::handleBlockData(const QByteArray &msg)
{
    m_state->handleBlockData(msg);
}

void BlockTransfer::sendData(const QByteArray &msg)
{
    if (m_exchanger->sendDataForProtocol(m_protocol, msg))
        m_lastMsg = msg;
    else
        qCCritical(lcProtocol) << "sendData called while udpSocket unavailable.";
}

void BlockTransfer::sendAck()
{
    sendData(recordBytes(tBlockTxResponse{
        tBlockTxResponse::tagValue, m_pendingBlocks, tBlockTxResponse::programAckFlags}));
}

bool BlockTransfer::repeatLastMsg()
{
    if (m_lastMsg.isEmpty())
        return false;
    sendData(m_lastMsg);
    return true;
}

bool BlockTransfer::verifySeqNo(quint16 seqNo) const
{
    if (m_cmd.header && m_cmd.header->seqNo() == seqNo)
        return true;
    qCWarning(lcProtocol) << "BlockTransfer: Checksum mismatch";
    return false;
}

bool BlockTransfer::finished() const
{
    return m_state->isFinished();
}

double BlockTransfer::progress() const
{
    return m_state->progress();
}

bool BlockTransfer::isRequest() const
{
    return m_cmd.header && m_cmd.header->isRequest();
}

int BlockTransfer::nextBlock() const
{
    return m_pendingBlocks ? std::countr_zero(m_pendingBlocks) : maxBlocks;
}

QByteArray BlockTransfer::getBlock(int index) const
{
    return m_data.mid(qsizetype(index) * blockSize, blockSize);
}

void BlockTransfer::setState(std::unique_ptr<State> state)
{
    m_retiredState = std::move(m_state);
    m_state = std::move(state);
}

void BlockTransfer::startReceiving()
{
    m_nBlocks = int(std::bit_width(m_pendingBlocks));
    if (m_nBlocks == 0) {
        finish();
    } else {
        m_data.resize(qsizetype(m_nBlocks) * blockSize);
        setState(std::make_unique<ReceivingTransferState>(this));
    }
    sendAck();
}

void BlockTransfer::storeBlock(const QByteArray &msg)
{
    if (msg.size() < blockHeaderSize) {
        qCWarning(lcProtocol).noquote()
            << "Dropping block message of" << msg.size() << "bytes from" << peerText();
        return;
    }
    const int index = quint8(msg.at(blockHeaderSize - 1));
    const qsizetype size = msg.size() - blockHeaderSize;
    // The buffer holds exactly nBlocks blocks; nothing may land outside it.
    if (index >= m_nBlocks || index >= maxBlocks || size > blockSize) {
        qCWarning(lcProtocol).noquote()
            << "Dropping block" << index << "of" << size << "bytes from" << peerText()
            << ": the transfer has" << m_nBlocks << "blocks of at most" << blockSize << "bytes";
        return;
    }
    if (index + 1 == m_nBlocks)
        m_lastBlockSize = size;
    else if (size != blockSize)
        qCWarning(lcProtocol) << "Received block with unexpected size:" << size << "(expected"
                              << blockSize << ")";
    std::copy(msg.cbegin() + blockHeaderSize, msg.cend(), m_data.begin() + index * blockSize);
    tickOffReceivedPackage(index);
}

void BlockTransfer::tickOffReceivedPackage(int index)
{
    m_pendingBlocks &= ~(quint64(1) << index);
    sendAck();
    if (!blocksLeft())
        finish();
}

void BlockTransfer::finish()
{
    // A received buffer loses what its last block left unfilled, once.
    if (isRequest() && m_lastBlockSize >= 0)
        m_data.truncate(qsizetype(m_nBlocks - 1) * blockSize + m_lastBlockSize);
    setState(std::make_unique<FinishedTransferState>(this));
}

QString BlockTransfer::peerText() const
{
    return m_cmd.connection.toString();
}

} // namespace Lzk
