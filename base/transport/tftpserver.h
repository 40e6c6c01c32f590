#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <atomic>
#include <optional>

class QUdpSocket;

namespace Lzk {

class TftpServerProtocol;

// A read-only TFTP server for one file, in octet mode, one transfer per client address. It
// is made on the GUI thread and then moved onto a thread of its own, where start() runs.
class TftpServer final : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 defaultPort = 69;
    static constexpr int requestBufferSize = 128;
    static constexpr int minRequestSize = 10;

    // Reads the file now; start() fails when it could not be read or is too large.
    TftpServer(const QString &filePath,
               const QHostAddress &localAddress,
               quint16 port = defaultPort,
               QObject *parent = nullptr);
    // Serves `image` under `fileName`.
    TftpServer(const QByteArray &image,
               const QString &fileName,
               const QHostAddress &localAddress,
               quint16 port = defaultPort,
               QObject *parent = nullptr);

    // Answers requests from this address only; others are dropped with a warning.
    void setClientAddress(const QHostAddress &address) { m_clientAddress = address; }
    // The port bound by start(), useful when 0 asked the system to choose; 0 before.
    quint16 serverPort() const { return m_boundPort.load(); }
    QString fileName() const { return m_fileName; }

    void start();
    void stop();

signals:
    void startingTransfer(QHostAddress destination);
    void transferProgressed(double progress, QHostAddress destination);
    void transferFinished(QHostAddress destination);
    void transferFailed(QHostAddress destination);
    void started();
    void startFailed();
    void finished();

private:
    void processIncomingRequest();
    void handleRequest(const QByteArray &request, const QHostAddress &sender, quint16 senderPort);
    void onProtocolFinished(Lzk::TftpServerProtocol *protocol);
    void onProtocolFailed(Lzk::TftpServerProtocol *protocol);
    void onProtocolProgressed(Lzk::TftpServerProtocol *protocol, double progress);

    QHostAddress m_localAddress;
    quint16 m_port = defaultPort;
    std::atomic<quint16> m_boundPort = 0;
    QUdpSocket *m_requestSocket = nullptr; // child
    QString m_fileName;
    QByteArray m_data;
    bool m_readable = true;
    std::optional<QHostAddress> m_clientAddress;
    QSet<QHostAddress> m_receivers;
};

} // namespace Lzk
