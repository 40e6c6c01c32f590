#pragma once

#include <QHostAddress>
#include <QObject>

class QTimer;
class QUdpSocket;

namespace Lzk {

// One read transfer to one client: 512-byte blocks in lock step from a socket of its own,
// an unacknowledged block resent every 500 ms up to 5 times.
class TftpServerProtocol final : public QObject
{
    Q_OBJECT
public:
    static constexpr int resendIntervalMs = 500;
    static constexpr int maxResends = 5;

    // Sends block 1 at once. `data` is not copied and must outlive the transfer.
    TftpServerProtocol(const QHostAddress &receiver,
                       quint16 receiverPort,
                       const QByteArray &data,
                       const QHostAddress &localAddress,
                       QObject *parent = nullptr);

    QHostAddress receiver() const { return m_receiver; }
    quint16 receiverPort() const { return m_receiverPort; }
    quint16 localPort() const;

signals:
    void finished(Lzk::TftpServerProtocol *protocol);
    void failed(Lzk::TftpServerProtocol *protocol);
    void progressed(Lzk::TftpServerProtocol *protocol, double progress);

private:
    void sendBlock();
    void sendNowAndResetTimer();
    void processAck();
    // The first four bytes of a datagram from the client.
    void takeAck(const QByteArray &head);

    QUdpSocket *m_socket = nullptr; // child
    const QByteArray &m_data;
    QHostAddress m_receiver;
    quint16 m_receiverPort = 0;
    int m_blockCount = 0;
    quint16 m_lastAcked = 0;
    QTimer *m_resendTimer = nullptr; // child
    int m_sendCount = 0;
    QByteArray m_packet; // reused for every DATA packet
    bool m_ended = false;
};

} // namespace Lzk
