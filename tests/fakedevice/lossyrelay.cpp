#include "lossyrelay.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace Lzk::FakeDevice {

LossyRelay::LossyRelay(const QHostAddress &device, quint16 devicePort, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_devicePort(devicePort)
    , m_listen(new QUdpSocket(this))
    , m_toDevice(new FaultyLink(this))
    , m_toProgram(new FaultyLink(this))
{
    connect(m_listen, &QUdpSocket::readyRead, this, &LossyRelay::readFromProgram);
}

LossyRelay::~LossyRelay() = default;

bool LossyRelay::bind(const QHostAddress &address, quint16 port)
{
    return m_listen->bind(address, port);
}

quint16 LossyRelay::port() const
{
    return m_listen->localPort();
}

void LossyRelay::setFaults(const LinkFaults &faults, quint32 seed)
{
    m_toDevice->setFaults(faults, seed);
    m_toProgram->setFaults(faults, seed ^ 0xA5A5A5A5u);
}

int LossyRelay::dropped() const
{
    return m_toDevice->dropped() + m_toProgram->dropped();
}

int LossyRelay::duplicated() const
{
    return m_toDevice->duplicated() + m_toProgram->duplicated();
}

void LossyRelay::readFromProgram()
{
    while (m_listen->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_listen->receiveDatagram();
        const Endpoint program{datagram.senderAddress(), quint16(datagram.senderPort())};
        QUdpSocket *upstream = upstreamFor(program);
        m_toDevice->pass(datagram.data(), 0, [this, upstream](const QByteArray &data) {
            upstream->writeDatagram(data, m_device, m_devicePort);
        });
    }
}

void LossyRelay::readFromDevice(QUdpSocket *upstream, const Endpoint &program)
{
    while (upstream->hasPendingDatagrams()) {
        const QByteArray data = upstream->receiveDatagram().data();
        m_toProgram->pass(data, 0, [this, program](const QByteArray &bytes) {
            m_listen->writeDatagram(bytes, program.first, program.second);
        });
    }
}

QUdpSocket *LossyRelay::upstreamFor(const Endpoint &program)
{
    if (QUdpSocket *known = m_upstream.value(program))
        return known;
    auto *upstream = new QUdpSocket(this);
    upstream->bind(m_listen->localAddress(), 0);
    connect(upstream, &QUdpSocket::readyRead, this, [this, upstream, program] {
        readFromDevice(upstream, program);
    });
    m_upstream.insert(program, upstream);
    return upstream;
}

} // namespace Lzk::FakeDevice
