#include "udpfront.h"

#include "deviceengine.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace Lzk::FakeDevice {

UdpFront::UdpFront(DeviceEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_socket(new QUdpSocket(this))
    , m_inbound(new FaultyLink(this))
    , m_outbound(new FaultyLink(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpFront::readPending);
    connect(&m_engine, &DeviceEngine::sent, this, [this](const QByteArray &datagram) {
        if (m_lastPeerPort != 0)
            sendTo(datagram, m_lastPeer, m_lastPeerPort);
    });
}

UdpFront::~UdpFront() = default;

bool UdpFront::bind(const QHostAddress &address, quint16 port)
{
    return m_socket->bind(address, port);
}

QString UdpFront::errorString() const
{
    return m_socket->errorString();
}

QHostAddress UdpFront::address() const
{
    return m_socket->localAddress();
}

quint16 UdpFront::port() const
{
    return m_socket->localPort();
}

void UdpFront::close()
{
    m_socket->close();
}

void UdpFront::setLinkFaults(const LinkFaults &faults, quint32 seed)
{
    m_inbound->setFaults(faults, seed);
    m_outbound->setFaults(faults, seed ^ 0x5A5A5A5Au);
}

void UdpFront::addSlowSubnet(const QHostAddress &subnet, int prefixLength, int delayMs)
{
    m_slowSubnets.append({subnet, prefixLength, delayMs});
}

void UdpFront::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const QHostAddress sender = datagram.senderAddress();
        const auto senderPort = quint16(datagram.senderPort());
        if (m_recording)
            m_recorded.append(datagram.data());
        m_inbound->pass(datagram.data(), 0, [this, sender, senderPort](const QByteArray &data) {
            ++m_receivedCount;
            m_lastPeer = sender;
            m_lastPeerPort = senderPort;
            const QList<QByteArray> answers = m_engine.receive(data);
            for (const QByteArray &answer : answers)
                sendTo(answer, sender, senderPort);
        });
    }
}

void UdpFront::sendTo(const QByteArray &datagram, const QHostAddress &address, quint16 port)
{
    m_outbound->pass(datagram, delayFor(address), [this, address, port](const QByteArray &data) {
        if (m_socket->state() == QAbstractSocket::BoundState)
            m_socket->writeDatagram(data, address, port);
    });
}

int UdpFront::delayFor(const QHostAddress &address) const
{
    for (const SlowSubnet &slow : m_slowSubnets) {
        if (address.isInSubnet(slow.subnet, slow.prefixLength))
            return slow.delayMs;
    }
    return 0;
}

} // namespace Lzk::FakeDevice
