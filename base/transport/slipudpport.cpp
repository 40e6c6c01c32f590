#include "slipudpport.h"

#include <base/core/logging.h>

namespace Lzk {

SlipUdpPort::SlipUdpPort(const SerialPortRef &port,
                         quint16 localPort,
                         const SerialOpener &opener,
                         QObject *parent)
    : QObject(parent)
    , m_slipPort(new SlipPort(port, opener, this))
    , m_localPort(localPort)
{
    connect(m_slipPort, &SlipPort::packetReceived, this, &SlipUdpPort::onSlipPacketReceived);
    connect(m_slipPort, &SlipPort::error, this, &SlipUdpPort::error);
}

bool SlipUdpPort::sendPacket(const QByteArray &payload, quint16 remotePort)
{
    const auto datagram = buildSlipDatagram(payload, m_localPort, remotePort);
    if (!datagram) {
        qCWarning(lcProtocol) << "Refusing to send a payload of" << payload.size()
                              << "bytes: a serial datagram holds at most" << maxSlipPayloadSize;
        return false;
    }
    m_slipPort->sendPacket(*datagram);
    return true;
}

void SlipUdpPort::onSlipPacketReceived(const QByteArray &frame)
{
    if (auto datagram = parseSlipDatagram(frame, m_localPort))
        emit packetReceived(datagram->payload, datagram->sourcePort);
}

} // namespace Lzk
