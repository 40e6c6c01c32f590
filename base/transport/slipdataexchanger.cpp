#include "slipdataexchanger.h"

#include "slipudpport.h"

#include <base/core/logging.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/v2dataexchangerprotocol.h>

#include <QTimer>

namespace Lzk {

namespace {

using Bit = BasicHeader::StatusBit;

// The port has no QObject parent; it may still have notifications queued.
void deletePortLater(SlipUdpPort *port)
{
    port->deleteLater();
}

// Pending commands end with time-outs before the protocol goes.
void retireProtocol(V2DataExchangerProtocol *protocol)
{
    protocol->prepareForDeletion();
    protocol->deleteLater();
}

} // namespace

SlipDataExchanger::SlipDataExchanger(QObject *parent)
    : DeviceCommunicator(parent)
{}

SlipDataExchanger::~SlipDataExchanger()
{
    m_destroying = true;
    // Released while the protocols (our children) still live.
    m_protocols.clear();
    m_ports.clear();
}

void SlipDataExchanger::queueCmd(const DeviceCommand &cmd)
{
    const SerialPortRef port = cmd.connection.serialPort;
    auto protocol = m_protocols.value(port);
    if (!protocol) {
        if (!updatePort(port)) {
            qCDebug(lcProtocol).noquote() << "Unable to connect to" << port.portName();
            emit cmdTimedOut(cmd);
            return;
        }
        qCDebug(lcProtocol).noquote() << "Creating protocol for port" << port.portName();
        auto *created = new V2DataExchangerProtocol(this,
                                                    V2DataExchangerProtocol::defaultConnectionTimeoutMs,
                                                    V2DataExchangerProtocol::defaultReplyTimeoutMs,
                                                    this);
        protocol = std::shared_ptr<V2DataExchangerProtocol>(created, retireProtocol);
        // A silent device on a serial line stays online.
        protocol->disableConnectionTimeout();
        connect(protocol.get(),
                &AbstractDEProtocol::cmdProgressed,
                this,
                &DeviceCommunicator::cmdProgressed);
        connect(protocol.get(),
                &AbstractDEProtocol::receivedResponse,
                this,
                &DeviceCommunicator::receivedResponse);
        connect(protocol.get(),
                &AbstractDEProtocol::onlineStateChanged,
                this,
                &SlipDataExchanger::onOnlineStateChanged);
        m_protocols.insert(port, protocol);
    }
    const bool wasBusy = protocol->isBusy();
    protocol->enqueue(cmd);
    if (!wasBusy)
        emit portBusyChanged(port);
}

void SlipDataExchanger::cancelCmd(const DeviceCommand &cmd)
{
    if (const auto protocol = m_protocols.value(cmd.connection.serialPort))
        protocol->cancelCmd(cmd);
}

bool SlipDataExchanger::sendDataForProtocol(const AbstractDEProtocol *protocol,
                                            const QByteArray &data)
{
    SlipUdpPort *port = portForProtocol(protocol);
    if (!port || !port->ready())
        return false;
    return port->sendPacket(data, deviceDatagramPort);
}

bool SlipDataExchanger::isReadyForComm(const AbstractDEProtocol *protocol) const
{
    const SlipUdpPort *port = portForProtocol(protocol);
    return port && port->ready();
}

void SlipDataExchanger::notifyCmdSent(const DeviceCommand &cmd)
{
    emit cmdSent(cmd);
}

void SlipDataExchanger::notifyTimeout(const DeviceCommand &cmd)
{
    if (m_destroying)
        return;
    QTimer::singleShot(0, this, [this, cmd] {
        emit cmdTimedOut(cmd);
        emit portBusyChanged(cmd.connection.serialPort);
    });
}

bool SlipDataExchanger::updatePort(const SerialPortRef &port)
{
    m_ports.remove(port);
    auto udpPort = std::shared_ptr<SlipUdpPort>(new SlipUdpPort(port, localDatagramPort, m_opener),
                                                deletePortLater);
    if (!udpPort->ready())
        return false;
    const SlipUdpPort *source = udpPort.get();
    connect(source, &SlipUdpPort::packetReceived, this, [this, source](const QByteArray &data) {
        onPacketReceived(source, data);
    });
    m_ports.insert(port, udpPort);
    return true;
}

std::optional<SerialPortRef>
SlipDataExchanger::portOfProtocol(const AbstractDEProtocol *protocol) const
{
    for (auto it = m_protocols.cbegin(); it != m_protocols.cend(); ++it) {
        if (it.value().get() == protocol)
            return it.key();
    }
    return std::nullopt;
}

SlipUdpPort *SlipDataExchanger::portForProtocol(const AbstractDEProtocol *protocol) const
{
    const auto port = portOfProtocol(protocol);
    return port ? m_ports.value(*port).get() : nullptr;
}

void SlipDataExchanger::notifyConnectionLost(const SerialPortRef &port)
{
    qCDebug(lcProtocol).noquote() << "Lost connection to" << port.portName();
    // Taken out first: the protocol's time-out reports must not find it any more.
    const auto protocol = m_protocols.take(port);
    const auto udpPort = m_ports.take(port);
}

bool SlipDataExchanger::isProtocolBusyOnPort(const SerialPortRef &port) const
{
    const auto protocol = m_protocols.value(port);
    return protocol && protocol->isBusy();
}

void SlipDataExchanger::onPacketReceived(const SlipUdpPort *source, const QByteArray &data)
{
    std::optional<SerialPortRef> port;
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it) {
        if (it.value().get() == source) {
            port = it.key();
            break;
        }
    }
    if (!port) {
        qCCritical(lcProtocol) << "Received packet (size=" << data.size()
                               << ") from port which shouldn't even exist.";
        return;
    }
    const auto protocol = m_protocols.value(*port);
    if (!protocol) {
        qCCritical(lcProtocol) << "Received packet from port for which there is no protocol.";
        return;
    }
    if (!hasBasicHeader(data)) {
        qCDebug(lcProtocol) << "Received packet (size=" << data.size()
                            << ") has no BasicHeader. Ignoring.";
        return;
    }
    const BasicHeader header(data);
    const MessageSender from{ConnectionInfo(*port), 0};
    if (header.isFlagSet(Bit::ANS) && !header.isFlagSet(Bit::ERR)
        && !protocol->notifyActionNo(header))
        emit actionGlitch(header, from);
    if (!header.isFlagSet(Bit::RES)) {
        emit receivedNonResponse(header, from);
        return;
    }
    if (header.msgType() == 0) {
        protocol->notifyPing(header.uniqueId());
        return;
    }
    protocol->processIncomingData(data);
    // The protocol may have been dropped by what it reported.
    if (m_protocols.value(*port) == protocol && !protocol->isBusy())
        emit portBusyChanged(*port);
}

void SlipDataExchanger::onOnlineStateChanged(AbstractDEProtocol *protocol,
                                             uint uniqueId,
                                             int,
                                             bool isOnline)
{
    if (isOnline)
        return;
    qCCritical(lcProtocol).noquote()
        << "Unexpected onlineStateChanged:" << QStringLiteral("0x%1").arg(uniqueId, 0, 16);
    if (const auto port = portOfProtocol(protocol))
        notifyConnectionLost(*port);
}

} // namespace Lzk
