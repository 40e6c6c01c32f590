#pragma once

#include <base/protocol/abstractdataexchanger.h>
#include <base/protocol/abstractdeprotocol.h>
#include <base/protocol/devicecommunicator.h>

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QPointer>

#include <memory>

class QTimer;
class QUdpSocket;

namespace Lzk {

// The UDP transport: one socket per local IPv4 interface address plus an extra socket, a
// discovery ping on every poll, one protocol object per peer address, and per peer the socket
// whose copy of a reply arrived first.
class IpDataExchanger final : public DeviceCommunicator, public AbstractDataExchanger
{
    Q_OBJECT
public:
    struct Intervals
    {
        quint16 devicePort = 5001;
        int pollMs = 2000;
        int connectionTimeoutMs = AbstractDEProtocol::defaultConnectionTimeoutMs;
        // Version 1 takes its reply time-outs from each command.
        int v2ReplyTimeoutMs = 500;
    };

    // The protocol table never shrinks, so senders past this many are turned away.
    static constexpr int maxPeers = 4096;

    // A null itf lets every interface get a socket and binds the extra socket to any address.
    IpDataExchanger(const QHostAddress &itf,
                    AbstractHeader::ProtocolVersion pingVersion,
                    const Intervals &intervals,
                    QObject *parent = nullptr);
    IpDataExchanger(const QHostAddress &itf,
                    AbstractHeader::ProtocolVersion pingVersion,
                    QObject *parent = nullptr);
    ~IpDataExchanger() override;

    void init();
    void stopSendingPing();
    void setWatchlist(const QList<QHostAddress> &addresses);
    static bool isItfIpAvailable(const QHostAddress &address);

    void queueCmd(const Lzk::DeviceCommand &cmd) override;
    void cancelCmd(const Lzk::DeviceCommand &cmd) override;
    void lockIp(const QHostAddress &address) override;
    void unlockIp(const QHostAddress &address) override;
    bool comesFrom(const MessageSender &sender, const ConnectionInfo &connection) const override;

    bool sendDataForProtocol(const AbstractDEProtocol *protocol, const QByteArray &data) override;
    bool isReadyForComm(const AbstractDEProtocol *protocol) const override;
    void notifyCmdSent(const DeviceCommand &cmd) override;
    void notifyTimeout(const DeviceCommand &cmd) override;
    void redetermineBestSocket(const AbstractDEProtocol *protocol,
                               const DeviceCommand &cmd) override;

    bool isProtocolBusyForIp(const QHostAddress &address) const;
    QUdpSocket *udpSocketForIpAddr(const QHostAddress &address) const;
    QUdpSocket *udpSocketForLocalIpAddr(const QHostAddress &localAddress) const;
    QUdpSocket *findCurrentlyBestSocketForIpAddr(const QHostAddress &address) const;
    QHostAddress localIpForIpAddr(QHostAddress address) const;
    QHostAddress ipByProtocol(const AbstractDEProtocol *protocol) const;
    AbstractDEProtocol *protocolForIp(const QHostAddress &address) const;
    // The interface address entries that have a socket now; the extra socket is not listed.
    QList<QNetworkAddressEntry> socketEntries() const;
    QUdpSocket *extraSocket() const;

    // The next ping datagram; each call takes a new sequence number.
    QByteArray pingCmd() const;

signals:
    void newProtocolStarted(QHostAddress ip, uint uniqueId, int version);
    void onlineStateChanged(QHostAddress ip, uint uniqueId, int version, bool isOnline);

private:
    struct IncomingEssentials
    {
        QHostAddress ip;
        quint16 port = 0;
        quint16 seqNo = 0xFFFF;
        quint32 uniqueId = AbstractDEProtocol::unknownUniqueId;
        bool isPingReply = false;
        // V1 or V2, or the number a version-1 ping reply announces.
        int version = -1;
    };
    struct SocketEntry
    {
        QNetworkAddressEntry entry; // empty for the extra socket
        QUdpSocket *socket = nullptr;
    };
    struct BestSocket
    {
        quint16 seqNo = 0;
        QPointer<QUdpSocket> socket;
    };
    using ProtocolPtr = std::shared_ptr<AbstractDEProtocol>;

    void poll();
    void updateSockets();
    void insertSocket(const QNetworkAddressEntry &entry, QUdpSocket *socket);
    void broadcastPing();

    void readUdpSocket(QUdpSocket *socket);
    IncomingEssentials parseEssentials(const QByteArray &data, const QHostAddress &sender) const;
    void processIncomingData(const IncomingEssentials &essentials, const QByteArray &data);
    bool passV1TransferData(const QHostAddress &sender, const QByteArray &data);
    ProtocolPtr getProtocol(const QHostAddress &address, int version);
    void updateProtocol(const QHostAddress &address, int version);

    void notifyResponseOnSocket(QUdpSocket *socket, const QHostAddress &sender, quint16 seqNo);
    QUdpSocket *socketForCmd(const DeviceCommand &cmd) const;

    mutable quint16 m_pingSeqNo = 0;
    AbstractHeader::ProtocolVersion m_pingVersion;
    QHostAddress m_itfAddress;
    Intervals m_intervals;
    QList<QHostAddress> m_watchlist;
    QList<SocketEntry> m_sockets; // children of this
    QHash<QHostAddress, ProtocolPtr> m_protocols;
    QHash<const AbstractDEProtocol *, QPointer<QUdpSocket>> m_protocolSockets;
    QHash<QHostAddress, BestSocket> m_bestSockets;
    QHash<QHostAddress, QPointer<QUdpSocket>> m_lockedSockets;
    QTimer *m_pollTimer = nullptr; // child; made by init()
};

} // namespace Lzk
