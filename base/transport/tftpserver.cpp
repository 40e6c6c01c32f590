#include "tftpserver.h"

#include "tftppackets.h"
#include "tftpserverprotocol.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <QFile>
#include <QFileInfo>
#include <QUdpSocket>

namespace Lzk {

TftpServer::TftpServer(const QString &filePath,
                       const QHostAddress &localAddress,
                       quint16 port,
                       QObject *parent)
    : TftpServer(QByteArray(), QFileInfo(filePath).fileName(), localAddress, port, parent)
{
    const QString absolutePath = QFileInfo(filePath).absoluteFilePath();
    QFile file(absolutePath);
    if (file.open(QIODevice::ReadOnly))
        m_data = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        // Serving nothing would look like an empty image to the device.
        qCWarning(lcProtocol).noquote()
            << QStringLiteral("Failed to open file: %1").arg(absolutePath);
        m_readable = false;
        m_data.clear();
    }
}

TftpServer::TftpServer(const QByteArray &image,
                       const QString &fileName,
                       const QHostAddress &localAddress,
                       quint16 port,
                       QObject *parent)
    : QObject(parent)
    , m_localAddress(localAddress)
    , m_port(port)
    , m_requestSocket(new QUdpSocket(this))
    , m_fileName(fileName)
    , m_data(image)
{
    // Signals carry addresses to the GUI thread.
    qRegisterMetaType<QHostAddress>();
}

void TftpServer::start()
{
    qCDebug(lcProtocol).noquote() << "Starting server on" << m_localAddress.toString() << "...";
    if (!m_readable) {
        emit startFailed();
        return;
    }
    if (m_data.size() > Tftp::maxFileSize) {
        qCWarning(lcProtocol) << "Cannot serve" << m_fileName << "of" << m_data.size()
                              << "bytes: TFTP block numbers allow at most" << Tftp::maxFileSize;
        emit startFailed();
        return;
    }
    if (!m_requestSocket->bind(m_localAddress, m_port)) {
        qCWarning(lcProtocol).noquote() << "Failed to bind TFTP socket on port" << m_port << ":"
                                        << m_requestSocket->errorString();
        emit startFailed();
        return;
    }
    m_boundPort = m_requestSocket->localPort();
    connect(m_requestSocket, &QUdpSocket::readyRead, this, &TftpServer::processIncomingRequest);
    emit started();
}

void TftpServer::stop()
{
    m_requestSocket->disconnect();
    m_requestSocket->close();
    emit finished();
}

void TftpServer::processIncomingRequest()
{
    while (m_requestSocket->hasPendingDatagrams()) {
        QByteArray buffer(requestBufferSize, '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size
            = m_requestSocket->readDatagram(buffer.data(), buffer.size(), &sender, &senderPort);
        if (size < 0)
            continue;
        buffer.truncate(size);
        handleRequest(buffer, sender, senderPort);
    }
}

void TftpServer::handleRequest(const QByteArray &request,
                               const QHostAddress &sender,
                               quint16 senderPort)
{
    qCDebug(lcProtocol).noquote() << "Received request from" << sender.toString() << ":"
                                  << senderPort;
    if (m_clientAddress && !sender.isEqual(*m_clientAddress, QHostAddress::ConvertV4MappedToIPv4)) {
        qCWarning(lcProtocol).noquote()
            << "Ignoring request from" << sender.toString() << ", which is not the device";
        return;
    }
    if (request.size() < minRequestSize || request.size() >= requestBufferSize) {
        qCWarning(lcProtocol) << "Ignoring request, erroneous size:" << request.size();
        return;
    }
    const quint16 opcode = loadRecord<tBe16>(request.constData()).value();
    if (opcode != Tftp::opReadRequest) {
        qCWarning(lcProtocol) << "Received unsupported request, opcode:" << opcode;
        return;
    }
    const auto parsed = parseTftpRequest(request);
    if (!parsed) {
        qCWarning(lcProtocol).noquote()
            << "Malformed request, ignoring:" << QString::fromLatin1(request.mid(2).toHex());
        return;
    }
    qCDebug(lcProtocol).noquote() << "Received RRQ, filename:" << parsed->fileName
                                  << ", mode:" << parsed->mode;
    if (parsed->mode.toLower() != QLatin1String("octet")) {
        qCWarning(lcProtocol).noquote() << "Unsupported transfer mode, ignoring:" << parsed->mode;
        return;
    }
    if (parsed->fileName != m_fileName) {
        qCWarning(lcProtocol).noquote() << "Request for unknown file:" << parsed->fileName;
        return;
    }
    if (m_receivers.contains(sender)) {
        qCWarning(lcProtocol).noquote() << "There is already one transfer going on to"
                                        << sender.toString() << ". Ignoring this request";
        return;
    }
    m_receivers.insert(sender);
    auto *protocol = new TftpServerProtocol(sender, senderPort, m_data, m_localAddress, this);
    connect(protocol, &TftpServerProtocol::finished, this, &TftpServer::onProtocolFinished);
    connect(protocol, &TftpServerProtocol::failed, this, &TftpServer::onProtocolFailed);
    connect(protocol, &TftpServerProtocol::progressed, this, &TftpServer::onProtocolProgressed);
    emit startingTransfer(sender);
}

void TftpServer::onProtocolFinished(TftpServerProtocol *protocol)
{
    m_receivers.remove(protocol->receiver());
    emit transferFinished(protocol->receiver());
    protocol->deleteLater();
}

void TftpServer::onProtocolFailed(TftpServerProtocol *protocol)
{
    m_receivers.remove(protocol->receiver());
    emit transferFailed(protocol->receiver());
    protocol->deleteLater();
}

void TftpServer::onProtocolProgressed(TftpServerProtocol *protocol, double progress)
{
    emit transferProgressed(progress, protocol->receiver());
}

} // namespace Lzk
