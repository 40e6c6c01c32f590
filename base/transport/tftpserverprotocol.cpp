#include "tftpserverprotocol.h"

#include "tftppackets.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace Lzk {

TftpServerProtocol::TftpServerProtocol(const QHostAddress &receiver,
                                       quint16 receiverPort,
                                       const QByteArray &data,
                                       const QHostAddress &localAddress,
                                       QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
    , m_data(data)
    , m_receiver(receiver)
    , m_receiverPort(receiverPort)
    , m_blockCount(int(data.size() / Tftp::blockSize + 1))
    , m_resendTimer(new QTimer(this))
{
    qCDebug(lcProtocol) << "Started TftpServerProtocol, preparing to send" << m_blockCount
                        << "blocks.";
    if (!m_socket->bind(localAddress, 0))
        qCWarning(lcProtocol) << "Failed to bind TFTP transfer socket:" << m_socket->errorString();
    m_resendTimer->setInterval(resendIntervalMs);
    sendNowAndResetTimer();
    connect(m_socket, &QUdpSocket::readyRead, this, &TftpServerProtocol::processAck);
    connect(m_resendTimer, &QTimer::timeout, this, &TftpServerProtocol::sendBlock);
}

quint16 TftpServerProtocol::localPort() const
{
    return m_socket->localPort();
}

void TftpServerProtocol::sendBlock()
{
    if (m_ended)
        return;
    if (m_sendCount++ >= maxResends) {
        qCWarning(lcProtocol).nospace() << "Maximum number of resends reached at block # "
                                        << m_lastAcked + 1 << " . Giving up.";
        m_resendTimer->stop();
        m_ended = true;
        emit failed(this);
        return;
    }
    const qsizetype offset = qsizetype(m_lastAcked) * Tftp::blockSize;
    const qsizetype size = std::clamp<qsizetype>(m_data.size() - offset, 0, Tftp::blockSize);
    m_packet.resize(tTftpHeader::byteSize + size);
    storeRecord(m_packet.data(),
                tTftpHeader{tBe16::of(Tftp::opData), tBe16::of(quint16(m_lastAcked + 1))});
    std::copy_n(m_data.constData() + offset, size, m_packet.data() + tTftpHeader::byteSize);
    m_socket->writeDatagram(m_packet, m_receiver, m_receiverPort);
}

void TftpServerProtocol::sendNowAndResetTimer()
{
    m_sendCount = 0;
    sendBlock();
    m_sendCount = 0;
    m_resendTimer->start(resendIntervalMs);
}

void TftpServerProtocol::processAck()
{
    // Every pending datagram: a notification may stand for several.
    while (m_socket->hasPendingDatagrams()) {
        // Only the first four bytes count; the read drops the rest, and missing ones stay 0.
        char head[tTftpHeader::byteSize] = {};
        QHostAddress sender;
        quint16 senderPort = 0;
        if (m_socket->readDatagram(head, sizeof head, &sender, &senderPort) < 0 || m_ended)
            continue;
        if (sender.isEqual(m_receiver, QHostAddress::ConvertV4MappedToIPv4)
            && senderPort == m_receiverPort)
            takeAck(QByteArray(head, sizeof head));
    }
}

void TftpServerProtocol::takeAck(const QByteArray &head)
{
    const auto header = loadRecord<tTftpHeader>(head.constData());
    if (header.opcode.value() != Tftp::opAck) {
        qCWarning(lcProtocol).noquote()
            << "Expecting ack, received unrecognised header:" << QString::fromLatin1(head.toHex());
        return;
    }
    const quint16 n = header.block.value();
    if (n <= m_lastAcked) {
        qCDebug(lcProtocol).nospace()
            << "Received repeated ack for block # " << n << " . Ignoring.";
        return;
    }
    if (n > m_lastAcked + 1) {
        qCWarning(lcProtocol).nospace()
            << "Received ack for unsent block # " << n << " . Ignoring.";
        return;
    }
    m_lastAcked = n;
    emit progressed(this, double(n) / m_blockCount);
    if (n < m_blockCount) {
        sendNowAndResetTimer();
        return;
    }
    qCDebug(lcProtocol) << "Transfer finished.";
    m_resendTimer->stop();
    m_ended = true;
    emit finished(this);
}

} // namespace Lzk
