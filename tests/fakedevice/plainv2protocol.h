#pragma once

#include <base/protocol/abstractdeprotocol.h>

namespace Lzk::FakeDevice {

// The version-2 queue without block transfers or action numbers: a final reply ends the
// command. Tests and benchmarks drive the shared queue logic through it.
class PlainV2Protocol final : public AbstractDEProtocol
{
public:
    static constexpr int defaultReplyTimeoutMs = 500;

    explicit PlainV2Protocol(AbstractDataExchanger *exchanger,
                             int replyTimeoutMs = defaultReplyTimeoutMs,
                             int connectionTimeoutMs = defaultConnectionTimeoutMs,
                             QObject *parent = nullptr);

    AbstractHeader::ProtocolVersion protocolVersion() const override;

    void setReplyTimeoutMs(int timeoutMs) { m_replyTimeoutMs = timeoutMs; }
    // Whether a cancel of the command in progress can stop it on the wire.
    void setCanAbort(bool canAbort) { m_canAbort = canAbort; }

protected:
    bool initiateBlockTransfer(const DeviceCommand &) override { return true; }
    void resetBlockTransfer() override {}
    AbstractHeaderPtr processIncomingDataInternal(const QByteArray &data) override;
    QByteArray blockTransferData(quint16) const override { return {}; }
    bool abortCmdInProgress() override { return m_canAbort; }
    bool resendLastBlockIfApplicable() override { return false; }
    bool readyToReport(const AbstractHeaderPtr &header) const override;
    int currentTimeout_ms() const override { return m_replyTimeoutMs; }
    int actionNo() const override { return -1; }

private:
    int m_replyTimeoutMs = defaultReplyTimeoutMs;
    bool m_canAbort = false;
};

} // namespace Lzk::FakeDevice
