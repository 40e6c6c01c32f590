#pragma once

#include <base/protocol/devicecommunicator.h>

#include <QList>

class QTimer;

namespace Lzk {

class MockDevice;

// Hands the queued commands of a mock device one at a time to the device, one answer delay
// apart, and turns its answers and errors into replies.
class MockCommunicator final : public DeviceCommunicator
{
    Q_OBJECT
public:
    explicit MockCommunicator(MockDevice *device);

    void queueCmd(const Lzk::DeviceCommand &cmd) override;
    void cancelCmd(const Lzk::DeviceCommand &cmd) override;
    void setAnswerDelay(int delayMs);
    std::pair<AbstractHeaderPtr, QByteArray> buildErrorHeader(const DeviceError &error) const;

private:
    void processCmd();

    MockDevice *m_device = nullptr; // the parent
    QTimer *m_timer = nullptr;      // child
    QList<DeviceCommand> m_queue;
};

} // namespace Lzk
