#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

class QTimer;
class QUdpSocket;

namespace Lzk::FakeDevice {

// Misbehaviour of a boot loader fetching its image. Block numbers count from 1.
struct TftpClientKnobs
{
    QString mode = QStringLiteral("octet");
    // Acknowledges nothing after this block (0: not even block 1; negative: never stops).
    int stopAckingAfter = -1;
    // Every acknowledgement goes out twice.
    bool repeatAcks = false;
    // The first receipt of this block goes unacknowledged.
    int skipAckOf = -1;
    // Acknowledgements leave from a second socket, so from another port.
    bool ackFromOtherPort = false;
    // An error packet in place of the acknowledgement of this block; nothing after it.
    int errorAt = -1;
    // After this block the client forgets the transfer and asks again from a new port.
    int restartAfter = -1;
    // Unanswered requests are repeated this often.
    int requestRetryMs = 500;
};

// A boot loader's TFTP client: asks for one file and acknowledges its blocks, by the knobs.
class BootLoaderTftpClient final : public QObject
{
    Q_OBJECT
public:
    BootLoaderTftpClient(const QHostAddress &localAddress,
                         const QHostAddress &server,
                         quint16 serverPort,
                         const QString &fileName,
                         const TftpClientKnobs &knobs = {},
                         QObject *parent = nullptr);
    ~BootLoaderTftpClient() override;

    void start();

    QByteArray data() const { return m_data; }
    bool isComplete() const { return m_complete; }
    // How often a block arrived, over all requests.
    int receipts(int block) const { return m_receipts.value(block); }
    int dataPackets() const { return m_dataPackets; }
    int requestsSent() const { return m_requestsSent; }

signals:
    void blockReceived(int block);
    void completed(QByteArray data);

private:
    void sendRequest();
    void onReadyRead();
    void handleData(quint16 block, const QByteArray &payload, quint16 fromPort);
    void acknowledge(quint16 block, quint16 toPort);
    void openSocket();

    QHostAddress m_localAddress;
    QHostAddress m_server;
    quint16 m_serverPort = 0;
    QString m_fileName;
    TftpClientKnobs m_knobs;
    QUdpSocket *m_socket = nullptr;    // child
    QUdpSocket *m_ackSocket = nullptr; // child, for ackFromOtherPort
    QTimer *m_retryTimer = nullptr;    // child
    QByteArray m_data;
    QHash<int, int> m_receipts;
    int m_expected = 1;
    int m_dataPackets = 0;
    int m_requestsSent = 0;
    bool m_skipped = false;
    bool m_restarted = false;
    bool m_silent = false;
    bool m_complete = false;
};

} // namespace Lzk::FakeDevice
