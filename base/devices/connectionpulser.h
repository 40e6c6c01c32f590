#pragma once

#include "pulsetiming.h"

#include <QObject>
#include <QPointer>

#include <chrono>

class QTimer;

namespace Lzk {

class AbstractRequest;
class Device;

// Holds the device's control connection with periodic live-mode pulses; stops on rejection,
// time-out, a broken answer or an action-counter glitch, and then sends one last zero pulse
// (not after a glitch).
class ConnectionPulser final : public QObject
{
    Q_OBJECT
public:
    enum ConnectionState { Disconnected = 0, Connecting = 1, Connected = 2 };
    Q_ENUM(ConnectionState)
    enum ErrorCode {
        NoError = 0, // also: stopped on request
        PulseRejected = 1,
        PulseTimedOut = 2,
        PulseBroken = 3,
        GlitchDetected = 4,
    };
    Q_ENUM(ErrorCode)

    using MonitoringPeriod = std::chrono::duration<int, std::ratio<1, 100>>;

    explicit ConnectionPulser(Device *device);

    // The connection time-out travels as 16 bits of ms: at most 65535 ms. Returns the pulse
    // request sent at once, or null.
    AbstractRequest *startPulsing(std::chrono::milliseconds pulsePeriod = PulseTiming::pulsePeriod,
                                  std::chrono::milliseconds connectionModeTimeout
                                  = PulseTiming::connectionTimeout,
                                  bool forceTakeOver = false);
    void stopPulsing();
    void setMonitoringPeriod(MonitoringPeriod period);
    int monitoringPeriod() const { return m_monitoringPeriod; }
    bool isConnected() const { return m_state == Connected; }
    bool mayTakeOver() const { return m_state == Disconnected && m_mayTakeOver; }
    ConnectionState state() const { return m_state; }

    void sendPulse();
    void onActionGlitch();

signals:
    void connectionStateChanged(Lzk::ConnectionPulser::ConnectionState connectionState,
                                Lzk::ConnectionPulser::ErrorCode errCode);

private:
    void onPulseFinished();
    void onPulseFailed(int reason);
    void stopPulsingInternal(ErrorCode code);
    void setState(ConnectionState state, ErrorCode code);

    Device *m_device = nullptr; // the parent
    QTimer *m_timer = nullptr;  // child
    QPointer<AbstractRequest> m_pulseRequest;
    bool m_mayTakeOver = false;
    bool m_forceTakeOver = false;
    int m_monitoringPeriod = 0; // units of 10 ms
    qint64 m_connectionTimeoutMs = -1;
    ConnectionState m_state = Disconnected;
};

} // namespace Lzk
