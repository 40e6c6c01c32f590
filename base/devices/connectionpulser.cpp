#include "connectionpulser.h"

#include "device.h"
#include "simplecommandrequest.h"

#include <base/core/logging.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <QTimer>

namespace Lzk {

namespace {

SimpleCommandRequest *makePulse(Device *device, quint16 timeoutMs, quint8 period, bool takeOver)
{
    return new SimpleCommandRequest(
        device, [timeoutMs, period, takeOver](const AbstractDeviceCommandFactory *factory) {
            return QList<DeviceCommand>{factory->liveModePulseCmd(timeoutMs, period, takeOver)};
        });
}

} // namespace

ConnectionPulser::ConnectionPulser(Device *device)
    : QObject(device)
    , m_device(device)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ConnectionPulser::sendPulse);
    connect(device, &Device::actionGlitch, this, &ConnectionPulser::onActionGlitch);
}

AbstractRequest *ConnectionPulser::startPulsing(std::chrono::milliseconds pulsePeriod,
                                                std::chrono::milliseconds connectionModeTimeout,
                                                bool forceTakeOver)
{
    qCDebug(lcDevice).noquote() << "Start pulsing" << m_device->technicalName()
                                << "with pulsePeriod" << pulsePeriod.count() / 1000.0
                                << "s and connectionModeTimeout"
                                << connectionModeTimeout.count() / 1000.0
                                << "s, forceTakeOver =" << (forceTakeOver ? "true" : "false");
    if (m_state != Connecting)
        setState(Connecting, NoError);
    m_forceTakeOver = forceTakeOver;
    m_connectionTimeoutMs = connectionModeTimeout.count();
    m_timer->start(pulsePeriod);
    m_device->lockConnection();
    sendPulse();
    return m_pulseRequest.data();
}

void ConnectionPulser::stopPulsing()
{
    stopPulsingInternal(NoError);
}

void ConnectionPulser::setMonitoringPeriod(MonitoringPeriod period)
{
    m_monitoringPeriod = period.count();
}

void ConnectionPulser::sendPulse()
{
    if (m_pulseRequest) {
        qCDebug(lcDevice) << "Skipping LiveModePulse...";
    } else {
        auto *request = makePulse(m_device,
                                  quint16(std::clamp<qint64>(m_connectionTimeoutMs, 0, 0xFFFF)),
                                  quint8(std::clamp(m_monitoringPeriod, 0, 0xFF)),
                                  m_forceTakeOver);
        m_pulseRequest = request;
        connect(request, &AbstractRequest::finished, this, &ConnectionPulser::onPulseFinished);
        connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason r) {
            onPulseFailed(r);
        });
        request->send();
    }
    m_forceTakeOver = false;
}

void ConnectionPulser::onPulseFinished()
{
    // Ended requests wait for deletion; only one still in flight blocks the next pulse.
    m_pulseRequest.clear();
    if (m_state != Connected)
        setState(Connected, NoError);
}

void ConnectionPulser::onPulseFailed(int reason)
{
    const DeviceError error = m_pulseRequest ? m_pulseRequest->error() : DeviceError();
    m_pulseRequest.clear();
    switch (AbstractRequest::FailureReason(reason)) {
    case AbstractRequest::Aborted:
        qCDebug(lcDevice) << "ConnectionPulse aborted.";
        return;
    case AbstractRequest::Rejected: {
        m_mayTakeOver = error.code == DeviceError::ErrCode::BUSY && error.checkExtraFlag(0);
        qCDebug(lcDevice).noquote()
            << "ConnectionPulse rejected:" << error.toString()
            << "mayTakeOver=" << (m_mayTakeOver ? "true" : "false") << ". Turning pulse off.";
        stopPulsingInternal(PulseRejected);
        return;
    }
    case AbstractRequest::TimedOut:
        qCDebug(lcDevice) << "ConnectionPulse timed out. Turning it off.";
        stopPulsingInternal(PulseTimedOut);
        return;
    case AbstractRequest::ErrorProcessing:
        qCWarning(lcDevice) << "Received broken answer to connection pulse. Turning it off.";
        stopPulsingInternal(PulseBroken);
        return;
    }
}

void ConnectionPulser::onActionGlitch()
{
    if (m_state == Connected)
        stopPulsingInternal(GlitchDetected);
}

void ConnectionPulser::stopPulsingInternal(ErrorCode code)
{
    if (m_state == Disconnected)
        return;
    qCDebug(lcDevice) << "Stop pulsing" << m_device->name() << "because" << int(code);
    m_forceTakeOver = false;
    m_timer->stop();
    m_device->unlockConnection();
    if (m_pulseRequest)
        m_pulseRequest->abort();
    if (code != PulseRejected)
        m_mayTakeOver = false;
    if (code != GlitchDetected)
        makePulse(m_device, 0, 0, false)->send();
    setState(Disconnected, code);
}

void ConnectionPulser::setState(ConnectionState state, ErrorCode code)
{
    m_state = state;
    emit connectionStateChanged(state, code);
}

} // namespace Lzk
