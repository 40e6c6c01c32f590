#include "abstractdeprotocol.h"

#include "abstractdataexchanger.h"

#include <base/core/logging.h>

#include <QTimer>

namespace Lzk {

namespace {

QString hexId(quint32 id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

} // namespace

// Receivers may queue or cancel commands from inside our signals; the queue only advances
// once the outermost signal has returned, so a command never starts half-way through another
// one's ending.
class AbstractDEProtocol::NotifyScope
{
public:
    explicit NotifyScope(AbstractDEProtocol *protocol)
        : m_protocol(protocol)
    {
        ++m_protocol->m_notifyDepth;
    }
    ~NotifyScope() { --m_protocol->m_notifyDepth; }
    NotifyScope(const NotifyScope &) = delete;
    NotifyScope &operator=(const NotifyScope &) = delete;

private:
    AbstractDEProtocol *m_protocol;
};

AbstractDEProtocol::AbstractDEProtocol(AbstractDataExchanger *exchanger,
                                       int connectionTimeoutMs,
                                       QObject *parent)
    : QObject(parent)
    , m_exchanger(exchanger)
    , m_cmdTimer(new QTimer(this))
    , m_connectionTimer(new QTimer(this))
    , m_connectionTimeoutMs(connectionTimeoutMs)
{
    m_cmdTimer->setSingleShot(true);
    m_connectionTimer->setSingleShot(true);
    connect(m_cmdTimer, &QTimer::timeout, this, &AbstractDEProtocol::onCmdTimeout);
    connect(m_connectionTimer, &QTimer::timeout, this, &AbstractDEProtocol::onConnectionTimeout);
    m_connectionTimer->start(m_connectionTimeoutMs);
}

AbstractDEProtocol::~AbstractDEProtocol() = default;

void AbstractDEProtocol::enqueue(const DeviceCommand &cmd)
{
    m_cmdQueue.append(cmd);
    proceedIfPossible();
}

void AbstractDEProtocol::cancelCmd(const DeviceCommand &cmd)
{
    const auto queued = std::find(m_cmdQueue.begin(), m_cmdQueue.end(), cmd);
    if (queued != m_cmdQueue.end()) {
        m_cmdQueue.erase(queued);
        return;
    }
    if (!m_cmdTimer->isActive() || !(cmd == m_currentCmd))
        return;
    if (abortCmdInProgress()) {
        // Withdrawn: a reply that still comes is not reported.
        m_currentAnswered = true;
        finishCurrentCmd();
        proceedIfPossible();
    } else {
        m_resendCount = maxResends;
    }
}

void AbstractDEProtocol::processIncomingData(const QByteArray &data)
{
    const AbstractHeaderPtr header = processIncomingDataInternal(data);
    if (header && checkUniqueId(header->uniqueId()) && readyToReport(header))
        reportResponse(header);
    keepOnline();
    proceedIfPossible();
}

void AbstractDEProtocol::notifyPing(quint32 uniqueId)
{
    checkUniqueId(uniqueId);
    keepOnline();
    proceedIfPossible();
}

bool AbstractDEProtocol::isBusy() const
{
    return m_cmdTimer->isActive();
}

void AbstractDEProtocol::disableConnectionTimeout()
{
    m_connectionTimeoutEnabled = false;
    m_connectionTimer->stop();
}

void AbstractDEProtocol::prepareForDeletion()
{
    const QList<DeviceCommand> pending = takePendingCmds();
    NotifyScope scope(this);
    for (const DeviceCommand &cmd : std::as_const(pending))
        m_exchanger->notifyTimeout(cmd);
}

void AbstractDEProtocol::proceedIfPossible()
{
    if (m_notifyDepth == 0 && !m_cmdQueue.isEmpty() && !m_cmdTimer->isActive())
        proceedToNextCmd();
}

void AbstractDEProtocol::allowToProceed()
{
    finishCurrentCmd();
    proceedIfPossible();
}

void AbstractDEProtocol::forceCmdTimeout()
{
    m_resendCount = maxResends;
    m_cmdTimer->start(1);
}

void AbstractDEProtocol::resetCmdTimeout()
{
    m_resendCount = 0;
    m_cmdTimer->start(currentTimeout_ms());
}

void AbstractDEProtocol::sendCmd(const DeviceCommand &cmd)
{
    m_exchanger->sendDataForProtocol(this, cmd.header ? cmd.header->data() : QByteArray());
    NotifyScope scope(this);
    m_exchanger->notifyCmdSent(cmd);
}

void AbstractDEProtocol::reportSignOfLife()
{
    if (!m_connectionTimeoutEnabled)
        return;
    if (!m_connectionTimer->isActive()) {
        NotifyScope scope(this);
        emit onlineStateChanged(this, m_uniqueId, int(protocolVersion()), true);
    }
    if (!m_connectionTimer->isActive()
        || m_connectionTimer->remainingTime() < m_connectionTimer->interval()) {
        m_connectionTimer->start(m_connectionTimeoutMs);
    }
}

bool AbstractDEProtocol::abortCmdInProgress()
{
    return false;
}

void AbstractDEProtocol::reportProgress(double progress)
{
    m_resendCount = 0;
    m_cmdTimer->start(currentTimeout_ms());
    const DeviceCommand cmd = m_currentCmd;
    NotifyScope scope(this);
    emit cmdProgressed(cmd, progress);
}

void AbstractDEProtocol::proceedToNextCmd()
{
    m_currentCmd = m_cmdQueue.takeFirst();
    m_currentAnswered = false;
    m_resendCount = 0;
    m_exchanger->redetermineBestSocket(this, m_currentCmd);

    const AbstractHeaderPtr &header = m_currentCmd.header;
    if (actionNo() >= 0 && (!header || !header->isRequest()))
        m_currentCmd.setActionNo(actionNo());

    if (!m_exchanger->isReadyForComm(this)) {
        qCWarning(lcProtocol).noquote()
            << "Forcing timeout, not ready for" << m_currentCmd.connection.toString();
        forceCmdTimeout();
        return;
    }
    if (header && header->isBlockTransfer() && !initiateBlockTransfer(m_currentCmd)) {
        forceCmdTimeout();
        return;
    }
    sendCurrentCmd();

    const int timeoutMs = currentTimeout_ms();
    m_cmdTimer->start(timeoutMs);
    // A command that may legitimately stay silent longer keeps the device online meanwhile.
    if (timeoutMs > m_connectionTimeoutMs && m_connectionTimeoutEnabled)
        m_connectionTimer->start(timeoutMs);
}

void AbstractDEProtocol::finishCurrentCmd()
{
    m_resendCount = 0;
    m_cmdTimer->stop();
    resetBlockTransfer();
}

QList<DeviceCommand> AbstractDEProtocol::takePendingCmds()
{
    QList<DeviceCommand> pending;
    if (m_cmdTimer->isActive())
        pending.append(m_currentCmd);
    pending.append(m_cmdQueue);
    m_cmdQueue.clear();
    finishCurrentCmd();
    return pending;
}

void AbstractDEProtocol::onCmdTimeout()
{
    qCDebug(lcProtocol).noquote() << m_currentCmd.toString() << "timed out after"
                                  << m_cmdTimer->interval() << "ms.";
    const int timeouts = m_resendCount++;
    if (timeouts < maxResends) {
        resendLastPackage();
        return;
    }
    // The command's state is gone before anyone hears of it, so a command queued from the
    // notification gets a reply timer of its own.
    const DeviceCommand cmd = m_currentCmd;
    finishCurrentCmd();
    {
        NotifyScope scope(this);
        m_exchanger->notifyTimeout(cmd);
    }
    proceedIfPossible();
}

void AbstractDEProtocol::resendLastPackage()
{
    if (!m_exchanger->isReadyForComm(this)) {
        forceCmdTimeout();
        return;
    }
    const AbstractHeaderPtr &header = m_currentCmd.header;
    if (!(header && header->isBlockTransfer() && resendLastBlockIfApplicable()))
        sendCurrentCmd();
    m_cmdTimer->start(currentTimeout_ms());
}

void AbstractDEProtocol::sendCurrentCmd()
{
    sendCmd(m_currentCmd);
}

void AbstractDEProtocol::onConnectionTimeout()
{
    qCDebug(lcProtocol).noquote() << "Connection to" << hexId(m_uniqueId) << "timed out";
    const QList<DeviceCommand> pending = takePendingCmds();
    {
        NotifyScope scope(this);
        for (const DeviceCommand &cmd : std::as_const(pending))
            m_exchanger->notifyTimeout(cmd);
        // Without the connection time-out the online state is the transport's business,
        // also when another device answers at this address.
        if (m_connectionTimeoutEnabled)
            emit onlineStateChanged(this, m_uniqueId, int(protocolVersion()), false);
    }
    proceedIfPossible();
}

void AbstractDEProtocol::keepOnline()
{
    if (m_uniqueId != unknownUniqueId)
        reportSignOfLife();
}

bool AbstractDEProtocol::checkUniqueId(quint32 id)
{
    const bool sameDevice = m_uniqueId == unknownUniqueId || m_uniqueId == id;
    if (!sameDevice) {
        qCWarning(lcProtocol).noquote()
            << "uniqueId changed from" << hexId(m_uniqueId) << "to" << hexId(id)
            << ". It seems we're not talking to the device we addressed.";
        m_connectionTimer->stop();
        onConnectionTimeout();
    }
    const bool firstId = id != unknownUniqueId && m_uniqueId == unknownUniqueId;
    m_uniqueId = id;
    if (firstId) {
        NotifyScope scope(this);
        emit newProtocolStarted(this, id, int(protocolVersion()));
    }
    return sameDevice;
}

void AbstractDEProtocol::reportResponse(const AbstractHeaderPtr &header)
{
    // Matched by sequence number alone: a late reply to a command that timed out is still its
    // reply.
    if (m_currentCmd.header && header->seqNo() == m_currentCmd.header->seqNo()) {
        if (m_currentAnswered) {
            qCDebug(lcProtocol).noquote() << "Dropping repeated response:" << header->toString();
            return;
        }
        m_currentAnswered = true;
        const DeviceCommand cmd = m_currentCmd;
        const QByteArray data = blockTransferData(header->seqNo());
        {
            NotifyScope scope(this);
            emit receivedResponse(cmd, header, data);
        }
        finishCurrentCmd();
        proceedIfPossible();
        return;
    }
    if (header->msgType() != 0)
        qCDebug(lcProtocol).noquote() << "Reporting unasked response:" << header->toString();
}

} // namespace Lzk
