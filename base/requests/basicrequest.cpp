#include "basicrequest.h"

#include <base/binary/binaryerrors.h>
#include <base/core/exception.h>
#include <base/core/logging.h>

#include <QTimer>

namespace Lzk {

BasicRequest::BasicRequest(DeviceCommunicator *communicator)
    : m_communicator(communicator)
{}

void BasicRequest::sendCommand(DeviceCommand cmd)
{
    if (m_state == Finished)
        return;
    if (m_state == Init)
        m_state = Queued;
    cmd.timeout_ms = m_cmdTimeoutMs;
    m_pending.append(cmd);
    DeviceCommunicator *const comm = m_communicator.data();
    if (!comm)
        return;
    const auto unique = Qt::UniqueConnection;
    connect(comm,
            &DeviceCommunicator::receivedResponse,
            this,
            &BasicRequest::peekAtResponse,
            Qt::ConnectionType(Qt::QueuedConnection | unique));
    connect(comm,
            &DeviceCommunicator::cmdTimedOut,
            this,
            &BasicRequest::onTimeout,
            Qt::ConnectionType(Qt::QueuedConnection | unique));
    connect(comm,
            &DeviceCommunicator::cmdProgressed,
            this,
            &BasicRequest::onProgress,
            Qt::ConnectionType(Qt::QueuedConnection | unique));
    // A communicator that goes (a simulated device removed) answers nothing more.
    connect(comm,
            &QObject::destroyed,
            this,
            &BasicRequest::onCommunicatorGone,
            Qt::ConnectionType(Qt::QueuedConnection | unique));
    connect(comm, &DeviceCommunicator::cmdSent, this, &BasicRequest::onSent, unique);
    // Queued, so that every connection is in place before the transport can answer.
    QMetaObject::invokeMethod(
        comm, [comm, cmd] { comm->queueCmd(cmd); }, Qt::QueuedConnection);
}

void BasicRequest::peekAtResponse(const DeviceCommand &cmd,
                                  const AbstractHeaderPtr &header,
                                  const QByteArray &blockData)
{
    // Match first: a reply for an ended request touches nothing else.
    if (m_state == Finished)
        return;
    const qsizetype index = m_pending.indexOf(cmd);
    if (index < 0)
        return;
    if (!header) {
        qCWarning(lcDevice) << "Reply without header to" << cmd.toString();
        fail(ErrorProcessing);
        return;
    }
    if (header->isError()) {
        m_error = header->deviceError();
        qCDebug(lcDevice) << cmd.toString() << "rejected by device:" << m_error.toString();
        fail(Rejected);
        return;
    }
    m_pending.removeAt(index);
    try {
        processResponse(header, blockData);
    } catch (const SplitOffParseFailed &e) {
        qCDebug(lcDevice) << "Cannot parse device response to" << cmd.toString()
                          << "::" << e.message();
        fail(ErrorProcessing);
    } catch (const Exception &e) {
        // Nothing may leave a slot; any parse error of a reply is the reply's fault.
        qCWarning(lcDevice) << "Cannot parse device response to" << cmd.toString()
                            << "::" << e.message();
        fail(ErrorProcessing);
    }
}

void BasicRequest::onTimeout(const DeviceCommand &cmd)
{
    if (m_state != Finished && m_pending.contains(cmd))
        fail(TimedOut);
}

void BasicRequest::onCommunicatorGone()
{
    if (m_state != Finished && !m_pending.isEmpty())
        fail(TimedOut);
}

void BasicRequest::onProgress(const DeviceCommand &cmd, double progress)
{
    if (m_state == Finished || !m_pending.contains(cmd))
        return;
    m_progress = totalProgress(progress);
    emit progressed(m_progress);
}

void BasicRequest::onSent(const DeviceCommand &cmd)
{
    if (m_state != Finished && m_pending.contains(cmd))
        m_state = Sent;
}

bool BasicRequest::validateFlags(quint8 flags, const std::vector<int> &allowedBits)
{
    quint8 left = flags;
    for (const int bit : allowedBits) {
        if (bit >= 0 && bit < 8)
            left &= quint8(~(1u << bit));
    }
    if (left == 0)
        return true;
    qCDebug(lcDevice).noquote() << "Received unsupported CRT flags"
                                << QStringLiteral("0b%1").arg(flags, 0, 2);
    fail(ErrorProcessing);
    return false;
}

void BasicRequest::failUnsent(FailureReason reason)
{
    QTimer::singleShot(0, this, [this, reason] { fail(reason); });
}

void BasicRequest::abort()
{
    if (m_state == Finished || m_pending.isEmpty())
        return;
    const DeviceCommand last = m_pending.last();
    if (DeviceCommunicator *const comm = m_communicator.data()) {
        QMetaObject::invokeMethod(
            comm, [comm, last] { comm->cancelCmd(last); }, Qt::QueuedConnection);
    }
    fail(Aborted);
}

bool BasicRequest::end()
{
    if (m_state == Finished)
        return false;
    m_state = Finished;
    m_pending.clear();
    if (m_communicator)
        disconnect(m_communicator.data(), nullptr, this, nullptr);
    deleteLater();
    return true;
}

void BasicRequest::fail(FailureReason reason)
{
    if (end())
        emit failed(reason);
}

void BasicRequest::finish()
{
    if (end())
        emit finished();
}

} // namespace Lzk
