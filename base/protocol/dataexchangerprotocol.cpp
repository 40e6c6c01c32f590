#include "dataexchangerprotocol.h"

#include "blocktransfer.h"
#include "commandheadertype.h"
#include "responseheader.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

namespace Lzk {

namespace {

constexpr qsizetype recordSize = 12;

void warnOnSize(const QByteArray &data)
{
    if (data.size() != recordSize) {
        qCWarning(lcProtocol) << "Command size differs from the size of received data:"
                              << recordSize << "vs." << data.size();
    }
}

} // namespace

DataExchangerProtocol::DataExchangerProtocol(AbstractDataExchanger *exchanger,
                                             int connectionTimeoutMs,
                                             QObject *parent)
    : AbstractDEProtocol(exchanger, connectionTimeoutMs, parent)
{}

DataExchangerProtocol::~DataExchangerProtocol() = default;

AbstractHeader::ProtocolVersion DataExchangerProtocol::protocolVersion() const
{
    return AbstractHeader::ProtocolVersion::V1;
}

void DataExchangerProtocol::processBlockTxResponse(const tBlockTxResponse &resp)
{
    if (!m_blockTransfer) {
        qCWarning(lcProtocol) << "Received BlockTxResponse, but no BlockTransfer going on here.";
        return;
    }
    m_blockTransfer->handleBlockTxResponse(resp);
    reportIfAnyProgress();
}

void DataExchangerProtocol::processBlockData(const QByteArray &msg)
{
    if (!m_blockTransfer) {
        qCWarning(lcProtocol) << "Received BlockData, but no BlockTransfer going on here.";
        return;
    }
    m_blockTransfer->handleBlockData(msg);
    reportIfAnyProgress();
}

void DataExchangerProtocol::reportIfAnyProgress()
{
    const double progress = m_blockTransfer->progress();
    if (progress > m_lastProgress) {
        m_lastProgress = progress;
        reportProgress(progress);
    }
}

bool DataExchangerProtocol::initiateBlockTransfer(const DeviceCommand &cmd)
{
    const bool sending = !cmd.header || !cmd.header->isRequest();
    // 64 mask bits: a longer send would go out cut short.
    if (sending && cmd.blockData.size() > BlockTransfer::maxSize) {
        qCWarning(lcProtocol).noquote() << "Refusing block transfer of" << cmd.blockData.size()
                                        << "bytes to" << cmd.connection.toString() << ": more than"
                                        << BlockTransfer::maxSize << "bytes do not fit 64 blocks";
        return false;
    }
    m_blockTransfer = std::make_unique<BlockTransfer>(cmd, exchanger(), this);
    m_lastProgress = 0.0;
    return true;
}

void DataExchangerProtocol::resetBlockTransfer()
{
    if (m_blockTransfer) {
        m_blockTransfer.reset();
        m_lastProgress = 0.0;
    }
}

AbstractHeaderPtr DataExchangerProtocol::processIncomingDataInternal(const QByteArray &data)
{
    switch (determineCommandHeaderType(data)) {
    case CommandHeaderType::V1Command:
        qCWarning(lcProtocol) << "Received cmdHeader. Not supported.";
        return nullptr;
    case CommandHeaderType::V1Response:
        warnOnSize(data);
        return std::make_shared<ResponseHeader>(data);
    case CommandHeaderType::BlockTxResponse:
        warnOnSize(data);
        processBlockTxResponse(*readRecord<tBlockTxResponse>(data));
        return nullptr;
    case CommandHeaderType::BlockData:
        processBlockData(data);
        return nullptr;
    case CommandHeaderType::V2Basic:
    case CommandHeaderType::Unknown:
        break;
    }
    qCWarning(lcProtocol) << "Failed to determine header type of received data."
                          << "Ignoring block of size:" << data.size();
    return nullptr;
}

QByteArray DataExchangerProtocol::blockTransferData(quint16 seqNo) const
{
    if (!m_blockTransfer)
        return {};
    if (!m_blockTransfer->finished()) {
        qCWarning(lcProtocol)
            << "Attempt to access blockTransferData, but block transfer isn't finished yet.";
        return {};
    }
    if (!m_blockTransfer->verifySeqNo(seqNo)) {
        qCWarning(lcProtocol) << "Attempt to access blockTranferData, but checksum doesn't match";
        return {};
    }
    return m_blockTransfer->data();
}

bool DataExchangerProtocol::resendLastBlockIfApplicable()
{
    return m_blockTransfer && m_blockTransfer->repeatLastMsg();
}

bool DataExchangerProtocol::readyToReport(const AbstractHeaderPtr &header) const
{
    return header->isFinal();
}

int DataExchangerProtocol::currentTimeout_ms() const
{
    if (m_blockTransfer && !m_blockTransfer->finished() && m_blockTransfer->progress() > 0.0)
        return currentCmd().blockTimeout_ms;
    return currentCmd().timeout_ms;
}

} // namespace Lzk
