#pragma once

#include "abstractdeprotocol.h"

#include <memory>

namespace Lzk {

class BlockTransfer;
struct tBlockTxResponse;

// The protocol object of a version-1 device: 12-byte replies, and block transfers that the
// device steers with a mask of pending blocks. Each command brings its own time-outs.
class DataExchangerProtocol final : public AbstractDEProtocol
{
    Q_OBJECT
public:
    explicit DataExchangerProtocol(AbstractDataExchanger *exchanger,
                                   int connectionTimeoutMs = defaultConnectionTimeoutMs,
                                   QObject *parent = nullptr);
    ~DataExchangerProtocol() override;

    AbstractHeader::ProtocolVersion protocolVersion() const override;

    void processBlockTxResponse(const tBlockTxResponse &resp);
    void processBlockData(const QByteArray &msg);
    void reportIfAnyProgress();

protected:
    bool initiateBlockTransfer(const DeviceCommand &cmd) override;
    void resetBlockTransfer() override;
    AbstractHeaderPtr processIncomingDataInternal(const QByteArray &data) override;
    QByteArray blockTransferData(quint16 seqNo) const override;
    bool resendLastBlockIfApplicable() override;
    bool readyToReport(const AbstractHeaderPtr &header) const override;
    int currentTimeout_ms() const override;
    int actionNo() const override { return -1; }

private:
    std::unique_ptr<BlockTransfer> m_blockTransfer;
    double m_lastProgress = 0.0;
};

} // namespace Lzk
