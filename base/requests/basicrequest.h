#pragma once

#include "abstractrequest.h"

#include <base/protocol/abstractheader.h>
#include <base/protocol/devicecommand.h>
#include <base/protocol/devicecommunicator.h>

#include <QList>
#include <QPointer>

#include <vector>

namespace Lzk {

// Sends commands through a communicator and follows the replies to its own commands. The
// communicator resends and times out; the request only learns the outcome.
class BasicRequest : public AbstractRequest
{
    Q_OBJECT
public:
    enum State { Init = 0, Queued = 1, Sent = 2, Finished = 3 };
    Q_ENUM(State)

    static constexpr int defaultCmdTimeoutMs = 500;

    explicit BasicRequest(DeviceCommunicator *communicator);

    bool isStarted() const override { return m_state != Init; }
    bool isFinished() const override { return m_state == Finished; }
    double progress() const override { return m_state == Finished ? 1.0 : m_progress; }
    DeviceError error() const override { return m_error; }
    void abort() override;

    State state() const { return m_state; }
    void setCmdTimeout(int timeoutMs) { m_cmdTimeoutMs = timeoutMs; }
    int cmdTimeout() const { return m_cmdTimeoutMs; }

    virtual void send() = 0;
    // Ends a request that will never be sent with reason on the next pass, after the caller
    // has connected to it.
    void failUnsent(FailureReason reason);

    // Replies as the communicator matched them; public so a communicator test can drive them.
    void peekAtResponse(const Lzk::DeviceCommand &cmd,
                        const Lzk::AbstractHeaderPtr &header,
                        const QByteArray &blockData);
    void onTimeout(const Lzk::DeviceCommand &cmd);
    void onProgress(const Lzk::DeviceCommand &cmd, double progress);
    void onSent(const Lzk::DeviceCommand &cmd);
    void onCommunicatorGone();

protected:
    void sendCommand(DeviceCommand cmd);
    // Clears the allowed bits from the first flags byte of a reply; anything left fails the
    // request with ErrorProcessing and returns false.
    bool validateFlags(quint8 flags, const std::vector<int> &allowedBits);
    // Both end the request once; later calls do nothing.
    void fail(FailureReason reason);
    void finish();

    virtual double totalProgress(double cmdProgress) const { return cmdProgress; }
    // May throw SplitOffParseFailed for a short reply.
    virtual void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) = 0;

    DeviceCommunicator *communicator() const { return m_communicator.data(); }
    int pendingCount() const { return int(m_pending.size()); }

private:
    // Cuts the communicator off and schedules the deletion; false when already ended.
    bool end();

    QPointer<DeviceCommunicator> m_communicator;
    QList<DeviceCommand> m_pending;
    int m_cmdTimeoutMs = defaultCmdTimeoutMs;
    State m_state = Init;
    double m_progress = 0.0;
    DeviceError m_error;
};

} // namespace Lzk
