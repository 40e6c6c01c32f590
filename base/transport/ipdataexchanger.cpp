#include "ipdataexchanger.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commandheadertype.h>
#include <base/protocol/dataexchangerprotocol.h>
#include <base/protocol/responseheader.h>
#include <base/protocol/tdevparheader.h>
#include <base/protocol/v2dataexchangerprotocol.h>

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

namespace Lzk {

namespace {

using Bit = BasicHeader::StatusBit;
using Version = AbstractHeader::ProtocolVersion;

constexpr int pingMsgType = 0;
constexpr quint8 pingComponent = 254;

// Peers are keyed by their IPv4 form, whichever way a socket reported them.
QHostAddress plainIpv4(const QHostAddress &address)
{
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(ipv4) : address;
}

QString firstBytesHex(const QByteArray &data)
{
    return QString::fromLatin1(data.left(20).toHex());
}

bool hasWantedFlags(const QNetworkInterface &itf)
{
    const auto wanted
        = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
    const auto considered = wanted | QNetworkInterface::IsLoopBack;
    return (itf.flags() & considered) == wanted;
}

} // namespace

IpDataExchanger::IpDataExchanger(const QHostAddress &itf,
                                 AbstractHeader::ProtocolVersion pingVersion,
                                 const Intervals &intervals,
                                 QObject *parent)
    : DeviceCommunicator(parent)
    , m_pingVersion(pingVersion)
    , m_itfAddress(itf)
    , m_intervals(intervals)
{
    qCDebug(lcProtocol).noquote() << "New DataExchanger listening on" << itf.toString();
}

IpDataExchanger::IpDataExchanger(const QHostAddress &itf,
                                 AbstractHeader::ProtocolVersion pingVersion,
                                 QObject *parent)
    : IpDataExchanger(itf, pingVersion, Intervals(), parent)
{}

IpDataExchanger::~IpDataExchanger()
{
    if (m_pollTimer)
        m_pollTimer->stop();
    for (const SocketEntry &s : std::as_const(m_sockets))
        s.socket->close();
    // Released while this object is still whole: the pending commands of every peer are
    // reported as timed out.
    const auto protocols = std::exchange(m_protocols, {});
    Q_UNUSED(protocols);
}

void IpDataExchanger::init()
{
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &IpDataExchanger::poll);
    }
    m_pollTimer->start(m_intervals.pollMs);
    poll();
}

void IpDataExchanger::stopSendingPing()
{
    if (m_pollTimer)
        m_pollTimer->stop();
}

void IpDataExchanger::setWatchlist(const QList<QHostAddress> &addresses)
{
    qCDebug(lcProtocol) << "Setting IP watchlist:" << addresses;
    m_watchlist = addresses;
}

bool IpDataExchanger::isItfIpAvailable(const QHostAddress &address)
{
    const auto wanted
        = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        if ((itf.flags() & wanted) != wanted)
            continue;
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip() == address)
                return true;
        }
    }
    return false;
}

void IpDataExchanger::poll()
{
    updateSockets();
    broadcastPing();
}

void IpDataExchanger::updateSockets()
{
    const QList<QHostAddress> machineAddresses = QNetworkInterface::allAddresses();
    for (auto it = m_sockets.begin(); it != m_sockets.end();) {
        QUdpSocket *socket = it->socket;
        const auto error = socket->error();
        bool drop = false;
        if (!socket->isValid() || error == QAbstractSocket::SocketAddressNotAvailableError) {
            qCDebug(lcProtocol).noquote()
                << "Removing socket" << socket->localAddress().toString() << ":"
                << socket->localPort() << "(" << it->entry.ip().toString() << ")"
                << "due to" << error << ", valid:" << (socket->isValid() ? "true" : "false");
            drop = true;
        } else if (error == QAbstractSocket::NetworkError) {
            const QHostAddress local = socket->localAddress();
            const bool stillThere
                = machineAddresses.contains(local)
                  || local.isEqual(QHostAddress::AnyIPv4, QHostAddress::TolerantConversion);
            if (!stillThere) {
                qCDebug(lcProtocol).noquote()
                    << "Removing socket due to network removal:" << local.toString() << ":"
                    << socket->localPort() << "(" << it->entry.ip().toString() << ")";
                drop = true;
            }
        }
        if (drop) {
            socket->deleteLater();
            it = m_sockets.erase(it);
        } else {
            ++it;
        }
    }

    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        if (!hasWantedFlags(itf))
            continue;
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.broadcast().isNull())
                continue;
            const bool known
                = std::any_of(m_sockets.cbegin(), m_sockets.cend(), [&entry](const SocketEntry &s) {
                      return s.entry == entry;
                  });
            if (known || (!m_itfAddress.isNull() && entry.ip() != m_itfAddress))
                continue;
            auto *socket = new QUdpSocket(this);
            if (socket->bind(entry.ip(), 0)) {
                qCDebug(lcProtocol).noquote()
                    << "Inserting socket for ip" << entry.ip().toString() << itf.humanReadableName()
                    << ", broadcast:" << entry.broadcast().toString();
                insertSocket(entry, socket);
            } else {
                qCWarning(lcProtocol).noquote()
                    << "Failed binding to socket" << entry.ip().toString()
                    << itf.humanReadableName() << ":" << socket->errorString();
                socket->deleteLater();
            }
        }
    }

    if (!extraSocket()) {
        auto *socket = new QUdpSocket(this);
        // The bind is not checked: a socket that failed is dropped and made anew next poll.
        socket->bind(m_itfAddress.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : m_itfAddress, 0);
        qCDebug(lcProtocol).noquote()
            << "Inserting extra socket bound to" << socket->localAddress().toString() << "("
            << m_itfAddress.toString() << ") :" << socket->localPort();
        insertSocket(QNetworkAddressEntry(), socket);
    }
}

void IpDataExchanger::insertSocket(const QNetworkAddressEntry &entry, QUdpSocket *socket)
{
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readUdpSocket(socket); });
    connect(
        socket,
        &QAbstractSocket::errorOccurred,
        socket,
        [socket](QAbstractSocket::SocketError error) {
            qCWarning(lcProtocol).noquote()
                << "socket" << socket->localAddress().toString() << "has" << error
                << ", that is:" << socket->errorString() << ", state is" << socket->state();
        },
        Qt::DirectConnection);
    for (SocketEntry &s : m_sockets) {
        if (s.entry == entry) {
            s.socket = socket;
            return;
        }
    }
    m_sockets.append({entry, socket});
}

void IpDataExchanger::broadcastPing()
{
    const QByteArray ping = pingCmd();
    QList<QHostAddress> remaining = m_watchlist;
    for (const SocketEntry &s : std::as_const(m_sockets)) {
        if (s.entry.broadcast().isNull())
            continue;
        s.socket->writeDatagram(ping, s.entry.broadcast(), m_intervals.devicePort);
        for (const QHostAddress &address : std::as_const(m_watchlist)) {
            if (address.isInSubnet(s.entry.ip(), s.entry.prefixLength())
                && address != s.entry.ip()) {
                s.socket->writeDatagram(ping, address, m_intervals.devicePort);
                remaining.removeAll(address);
            }
        }
    }
    if (remaining.isEmpty())
        return;
    if (QUdpSocket *extra = extraSocket()) {
        for (const QHostAddress &address : std::as_const(remaining))
            extra->writeDatagram(ping, address, m_intervals.devicePort);
    } else {
        qCWarning(lcProtocol) << "Cannot reach IPs" << remaining;
    }
}

QByteArray IpDataExchanger::pingCmd() const
{
    if (m_pingVersion != Version::V2)
        return tDevParHeader::createPing().toByteArray();
    BasicHeader ping;
    ping.addGenericMsg(BasicHeader::MsgType(pingMsgType));
    ping.setSeqNo(m_pingSeqNo++);
    ping.setFlag(Bit::EXP, true);
    ping.setFlag(Bit::REQ, true);
    ping.setComponentId(pingComponent);
    return ping.data();
}

QUdpSocket *IpDataExchanger::extraSocket() const
{
    for (const SocketEntry &s : m_sockets) {
        if (s.entry == QNetworkAddressEntry())
            return s.socket;
    }
    return nullptr;
}

QList<QNetworkAddressEntry> IpDataExchanger::socketEntries() const
{
    QList<QNetworkAddressEntry> entries;
    for (const SocketEntry &s : m_sockets) {
        if (!(s.entry == QNetworkAddressEntry()))
            entries.append(s.entry);
    }
    return entries;
}

// Receiving and peers

void IpDataExchanger::readUdpSocket(QUdpSocket *socket)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        const QByteArray data = datagram.data();
        const QHostAddress sender = plainIpv4(datagram.senderAddress());
        IncomingEssentials essentials = parseEssentials(data, sender);
        essentials.port = quint16(qMax(0, datagram.senderPort()));
        if (essentials.uniqueId == AbstractDEProtocol::unknownUniqueId) {
            if (passV1TransferData(sender, data))
                continue;
            qCWarning(lcProtocol).noquote()
                << "Received unexpected message (" << data.size() << "bytes) from"
                << sender.toString() << ":" << firstBytesHex(data);
            continue;
        }
        if (!m_protocols.contains(sender) && m_protocols.size() >= maxPeers) {
            qCWarning(lcProtocol).noquote() << "Dropping datagram from" << sender.toString()
                                            << ": already" << maxPeers << "peers known";
            continue;
        }
        notifyResponseOnSocket(socket, sender, essentials.seqNo);
        processIncomingData(essentials, data);
    }
}

bool IpDataExchanger::passV1TransferData(const QHostAddress &sender, const QByteArray &data)
{
    // Block acknowledgements and block data carry no unique id; a version-1 peer that is in
    // a transfer needs them all the same.
    const CommandHeaderType type = determineCommandHeaderType(data);
    if (type != CommandHeaderType::BlockTxResponse && type != CommandHeaderType::BlockData)
        return false;
    const ProtocolPtr protocol = m_protocols.value(sender);
    if (!protocol || protocol->protocolVersion() != Version::V1)
        return false;
    protocol->processIncomingData(data);
    return true;
}

IpDataExchanger::IncomingEssentials
IpDataExchanger::parseEssentials(const QByteArray &data, const QHostAddress &sender) const
{
    IncomingEssentials essentials;
    essentials.ip = sender;
    if (hasBasicHeader(data)) {
        const BasicHeader header(data);
        essentials.isPingReply = header.msgType() == pingMsgType;
        essentials.uniqueId = header.uniqueId();
        essentials.seqNo = header.seqNo();
        essentials.version = int(Version::V2);
        return essentials;
    }
    if (determineCommandHeaderType(data) != CommandHeaderType::V1Response)
        return essentials;
    const auto response = readRecord<tHeaderResponse>(data);
    if (!response)
        return essentials;
    essentials.isPingReply = response->type == 0;
    essentials.uniqueId = response->uniqueId;
    essentials.seqNo = response->seqNumber;
    essentials.version = int(Version::V1);
    if (essentials.isPingReply) {
        // The device announces the message version it speaks.
        essentials.version = response->data[0];
        if (essentials.version >= 2) {
            qCWarning(lcProtocol).noquote()
                << "Unknown Protocol version" << essentials.version << "from" << sender.toString();
        }
    }
    return essentials;
}

void IpDataExchanger::processIncomingData(const IncomingEssentials &essentials,
                                          const QByteArray &data)
{
    const ProtocolPtr protocol = getProtocol(essentials.ip, essentials.version);
    if (!protocol) {
        qCDebug(lcProtocol).noquote() << "No protocol for msg (" << data.size() << "bytes) from"
                                      << essentials.ip.toString() << ":" << firstBytesHex(data);
        return;
    }
    if (essentials.isPingReply) {
        protocol->notifyPing(essentials.uniqueId);
        return;
    }
    auto *v2 = qobject_cast<V2DataExchangerProtocol *>(protocol.get());
    if (v2 && !hasBasicHeader(data)) {
        qCWarning(lcProtocol).noquote()
            << "Received a packet without BasicHeader for pv# 1 protocol from"
            << essentials.ip.toString() << ". Ignoring.";
        return;
    }
    // Bit 0 of a version-1 status is no reply flag (bit 15 marks every reply), so each
    // version-1 reply goes to its object rather than out as a version-2 notification.
    if (!v2) {
        protocol->processIncomingData(data);
        return;
    }
    // The status word sits at the same place in both message versions.
    const BasicHeader header(data);
    const MessageSender from{ConnectionInfo(essentials.ip), essentials.port};
    if (header.isFlagSet(Bit::ANS) && !header.isFlagSet(Bit::ERR) && !v2->notifyActionNo(header)) {
        emit actionGlitch(header, from);
    }
    if (header.isFlagSet(Bit::RES))
        protocol->processIncomingData(data);
    else
        emit receivedNonResponse(header, from);
}

IpDataExchanger::ProtocolPtr IpDataExchanger::getProtocol(const QHostAddress &address, int version)
{
    const ProtocolPtr known = m_protocols.value(address);
    if (known && int(known->protocolVersion()) == version)
        return known;
    updateProtocol(address, version);
    return m_protocols.value(address);
}

void IpDataExchanger::updateProtocol(const QHostAddress &address, int version)
{
    AbstractDEProtocol *created = nullptr;
    if (version == int(Version::V1)) {
        qCDebug(lcProtocol).noquote() << "Creating v1 protocol for IP" << address.toString();
        created = new DataExchangerProtocol(this, m_intervals.connectionTimeoutMs, this);
    } else if (version == int(Version::V2)) {
        qCDebug(lcProtocol).noquote() << "Creating v2 protocol for IP" << address.toString();
        created = new V2DataExchangerProtocol(
            this, m_intervals.connectionTimeoutMs, m_intervals.v2ReplyTimeoutMs, this);
    } else {
        qCWarning(lcProtocol) << "Unsupported protocol version" << version;
        return;
    }
    // A replaced object reports its pending commands as timed out before it goes.
    ProtocolPtr protocol(created, [this](AbstractDEProtocol *p) {
        p->prepareForDeletion();
        m_protocolSockets.remove(p);
        p->deleteLater();
    });
    m_protocols.insert(address, protocol);

    connect(created,
            &AbstractDEProtocol::newProtocolStarted,
            this,
            [this](AbstractDEProtocol *proto, uint uniqueId, int v) {
                emit newProtocolStarted(ipByProtocol(proto), uniqueId, v);
            });
    connect(created,
            &AbstractDEProtocol::onlineStateChanged,
            this,
            [this](AbstractDEProtocol *proto, uint uniqueId, int v, bool isOnline) {
                emit onlineStateChanged(ipByProtocol(proto), uniqueId, v, isOnline);
            });
    connect(created, &AbstractDEProtocol::cmdProgressed, this, &DeviceCommunicator::cmdProgressed);
    connect(created,
            &AbstractDEProtocol::receivedResponse,
            this,
            &DeviceCommunicator::receivedResponse);
}

QHostAddress IpDataExchanger::ipByProtocol(const AbstractDEProtocol *protocol) const
{
    for (auto it = m_protocols.cbegin(); it != m_protocols.cend(); ++it) {
        if (it.value().get() == protocol)
            return it.key();
    }
    return {};
}

AbstractDEProtocol *IpDataExchanger::protocolForIp(const QHostAddress &address) const
{
    return m_protocols.value(plainIpv4(address)).get();
}

void IpDataExchanger::queueCmd(const DeviceCommand &cmd)
{
    const QHostAddress address = plainIpv4(cmd.connection.ip);
    const ProtocolPtr protocol = m_protocols.value(address);
    if (!protocol) {
        // Nobody would ever answer it: it ends now, like a command nobody answered.
        qCCritical(lcProtocol).noquote()
            << "Command goes to unknown host." << address.toString() << "Ignoring.";
        emit cmdTimedOut(cmd);
        return;
    }
    if (cmd.header && cmd.header->protocolVersion() != protocol->protocolVersion()) {
        qCWarning(lcProtocol).noquote()
            << "pv mismatch for IP" << address.toString() << "... protocol has pv#"
            << int(protocol->protocolVersion()) << ", cmd has pv#"
            << int(cmd.header->protocolVersion()) << "... Faking timeout.";
        emit cmdTimedOut(cmd);
        return;
    }
    protocol->enqueue(cmd);
}

void IpDataExchanger::cancelCmd(const DeviceCommand &cmd)
{
    if (const ProtocolPtr protocol = m_protocols.value(plainIpv4(cmd.connection.ip)))
        protocol->cancelCmd(cmd);
}

bool IpDataExchanger::isProtocolBusyForIp(const QHostAddress &address) const
{
    const ProtocolPtr protocol = m_protocols.value(plainIpv4(address));
    return protocol && protocol->isBusy();
}

void IpDataExchanger::notifyCmdSent(const DeviceCommand &cmd)
{
    emit cmdSent(cmd);
}

void IpDataExchanger::notifyTimeout(const DeviceCommand &cmd)
{
    emit cmdTimedOut(cmd);
}

// Socket choice

void IpDataExchanger::notifyResponseOnSocket(QUdpSocket *socket,
                                             const QHostAddress &sender,
                                             quint16 seqNo)
{
    const auto known = m_bestSockets.constFind(sender);
    // Later copies of the same reply, through other interfaces, change nothing.
    if (known != m_bestSockets.cend() && known->seqNo == seqNo)
        return;
    m_bestSockets.insert(sender, {seqNo, socket});
}

bool IpDataExchanger::comesFrom(const MessageSender &sender,
                                const ConnectionInfo &connection) const
{
    // Devices answer from the port they listen on; anything else on their address is not them.
    return !connection.isSerial() && plainIpv4(sender.connection.ip) == plainIpv4(connection.ip)
           && sender.port == m_intervals.devicePort;
}

void IpDataExchanger::lockIp(const QHostAddress &address)
{
    const QHostAddress peer = plainIpv4(address);
    QUdpSocket *socket = findCurrentlyBestSocketForIpAddr(peer);
    qCDebug(lcProtocol).noquote() << "Locking socket for" << peer.toString() << "to"
                                  << (socket ? socket->localAddress() : QHostAddress()).toString();
    m_lockedSockets.insert(peer, socket);
}

void IpDataExchanger::unlockIp(const QHostAddress &address)
{
    const QHostAddress peer = plainIpv4(address);
    qCDebug(lcProtocol).noquote() << "Unlocking socket for" << peer.toString();
    m_lockedSockets.remove(peer);
}

QUdpSocket *IpDataExchanger::udpSocketForIpAddr(const QHostAddress &address) const
{
    const QHostAddress peer = plainIpv4(address);
    QUdpSocket *candidate = nullptr;
    if (const auto locked = m_lockedSockets.constFind(peer); locked != m_lockedSockets.cend())
        candidate = locked->data();
    else
        candidate = findCurrentlyBestSocketForIpAddr(peer);
    if (candidate && candidate->isValid())
        return candidate;
    qCWarning(lcProtocol).noquote()
        << "udpSocketForIpAddr has to return invalid socket for" << peer.toString();
    return candidate;
}

QUdpSocket *IpDataExchanger::udpSocketForLocalIpAddr(const QHostAddress &localAddress) const
{
    for (const SocketEntry &s : m_sockets) {
        if (!(s.entry == QNetworkAddressEntry()) && s.entry.ip() == localAddress)
            return s.socket;
    }
    return nullptr;
}

QUdpSocket *IpDataExchanger::findCurrentlyBestSocketForIpAddr(const QHostAddress &address) const
{
    const auto best = m_bestSockets.constFind(plainIpv4(address));
    return best != m_bestSockets.cend() ? best->socket.data() : nullptr;
}

QHostAddress IpDataExchanger::localIpForIpAddr(QHostAddress address) const
{
    const QUdpSocket *socket = udpSocketForIpAddr(address);
    return socket ? socket->localAddress() : QHostAddress();
}

QUdpSocket *IpDataExchanger::socketForCmd(const DeviceCommand &cmd) const
{
    if (!cmd.localAddress.isNull())
        return udpSocketForLocalIpAddr(cmd.localAddress);
    return udpSocketForIpAddr(cmd.connection.ip);
}

void IpDataExchanger::redetermineBestSocket(const AbstractDEProtocol *protocol,
                                            const DeviceCommand &cmd)
{
    m_protocolSockets.insert(protocol, socketForCmd(cmd));
}

bool IpDataExchanger::isReadyForComm(const AbstractDEProtocol *protocol) const
{
    const QUdpSocket *socket = m_protocolSockets.value(protocol).data();
    return socket && socket->isValid();
}

bool IpDataExchanger::sendDataForProtocol(const AbstractDEProtocol *protocol,
                                          const QByteArray &data)
{
    QUdpSocket *socket = m_protocolSockets.value(protocol).data();
    if (!socket || !socket->isValid())
        return false;
    return socket->writeDatagram(data, ipByProtocol(protocol), m_intervals.devicePort) > 0;
}

} // namespace Lzk
