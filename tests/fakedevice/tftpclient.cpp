#include "tftpclient.h"

#include <base/core/recordcodec.h>
#include <base/transport/tftppackets.h>

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace Lzk::FakeDevice {

BootLoaderTftpClient::BootLoaderTftpClient(const QHostAddress &localAddress,
                                           const QHostAddress &server,
                                           quint16 serverPort,
                                           const QString &fileName,
                                           const TftpClientKnobs &knobs,
                                           QObject *parent)
    : QObject(parent)
    , m_localAddress(localAddress)
    , m_server(server)
    , m_serverPort(serverPort)
    , m_fileName(fileName)
    , m_knobs(knobs)
    , m_retryTimer(new QTimer(this))
{
    connect(m_retryTimer, &QTimer::timeout, this, &BootLoaderTftpClient::sendRequest);
    if (knobs.ackFromOtherPort) {
        m_ackSocket = new QUdpSocket(this);
        m_ackSocket->bind(localAddress, 0);
    }
}

BootLoaderTftpClient::~BootLoaderTftpClient() = default;

void BootLoaderTftpClient::start()
{
    openSocket();
    sendRequest();
    m_retryTimer->start(m_knobs.requestRetryMs);
}

void BootLoaderTftpClient::openSocket()
{
    delete m_socket;
    m_socket = new QUdpSocket(this);
    m_socket->bind(m_localAddress, 0);
    connect(m_socket, &QUdpSocket::readyRead, this, &BootLoaderTftpClient::onReadyRead);
}

void BootLoaderTftpClient::sendRequest()
{
    ++m_requestsSent;
    m_socket->writeDatagram(
        tftpRequest(Tftp::opReadRequest, m_fileName, m_knobs.mode), m_server, m_serverPort);
}

void BootLoaderTftpClient::onReadyRead()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const auto header = readRecord<tTftpHeader>(datagram.data());
        if (!header || header->opcode.value() != Tftp::opData)
            continue;
        m_retryTimer->stop();
        handleData(header->block.value(),
                   datagram.data().mid(tTftpHeader::byteSize),
                   quint16(datagram.senderPort()));
    }
}

void BootLoaderTftpClient::handleData(quint16 block, const QByteArray &payload, quint16 fromPort)
{
    ++m_dataPackets;
    ++m_receipts[block];
    emit blockReceived(block);
    if (m_silent || m_complete)
        return;
    if (block == m_expected) {
        m_data.append(payload);
        ++m_expected;
    }
    if (m_knobs.stopAckingAfter >= 0 && block > m_knobs.stopAckingAfter)
        return;
    if (block == m_knobs.skipAckOf && !m_skipped) {
        m_skipped = true;
        return;
    }
    if (block == m_knobs.errorAt) {
        QByteArray error = tftpPacket(Tftp::opError, 0, QByteArrayLiteral("Aborted"));
        error.append('\0');
        m_socket->writeDatagram(error, m_server, fromPort);
        m_silent = true;
        return;
    }
    if (block == m_knobs.restartAfter && !m_restarted) {
        // The boot loader rebooted: the old transfer is never acknowledged again.
        m_restarted = true;
        m_data.clear();
        m_expected = 1;
        openSocket();
        sendRequest();
        m_retryTimer->start(m_knobs.requestRetryMs);
        return;
    }
    acknowledge(block, fromPort);
    if (m_knobs.repeatAcks)
        acknowledge(block, fromPort);
    if (payload.size() < Tftp::blockSize && block + 1 == m_expected) {
        m_complete = true;
        emit completed(m_data);
    }
}

void BootLoaderTftpClient::acknowledge(quint16 block, quint16 toPort)
{
    QUdpSocket *socket = m_ackSocket ? m_ackSocket : m_socket;
    socket->writeDatagram(tftpPacket(Tftp::opAck, block), m_server, toPort);
}

} // namespace Lzk::FakeDevice
