#pragma once

#include <base/protocol/abstractdataexchanger.h>
#include <base/protocol/devicecommunicator.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>

#include <functional>

namespace Lzk::FakeDevice {

// Seeded faults for every datagram that crosses the link, in either direction.
struct LinkFaults
{
    double dropRate = 0.0;
    double duplicateRate = 0.0;
    // A reordered datagram is held back by holdBackMs, so later ones overtake it.
    double reorderRate = 0.0;
    int holdBackMs = 0;
    // Each datagram (and each duplicate) waits a random 0 to maxDelayMs.
    int maxDelayMs = 0;
};

// A transport without sockets: it records what the protocol objects send, hands it to a
// device function whose answers it carries back, and drops, repeats, delays or reorders
// datagrams by seed. Delivery is always on a later turn of the event loop, as from a socket.
class MemoryExchanger final : public DeviceCommunicator, public AbstractDataExchanger
{
public:
    using ProtocolFactory = std::function<AbstractDEProtocol *(MemoryExchanger *exchanger,
                                                               const ConnectionInfo &peer)>;
    // The device: answers to one datagram it received.
    using Responder
        = std::function<QList<QByteArray>(const ConnectionInfo &peer, const QByteArray &datagram)>;

    struct SentDatagram
    {
        ConnectionInfo peer;
        QByteArray data;
        qint64 atMs = 0; // since the exchanger was made
    };

    explicit MemoryExchanger(QObject *parent = nullptr);

    // Without a factory, peers get a PlainV2Protocol with the default intervals.
    void setProtocolFactory(const ProtocolFactory &factory) { m_factory = factory; }
    void setResponder(const Responder &responder) { m_responder = responder; }
    void setFaults(const LinkFaults &faults, quint32 seed);
    void setReady(bool ready) { m_ready = ready; }

    // Made on first use, as the transports do for a new peer.
    AbstractDEProtocol *protocolFor(const ConnectionInfo &peer);
    const QList<SentDatagram> &sent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }
    int pendingDeliveries() const { return m_pendingDeliveries; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // A datagram from the device at `peer`, through the faults like any answer.
    void sendFromDevice(const ConnectionInfo &peer, const QByteArray &datagram);

    void queueCmd(const Lzk::DeviceCommand &cmd) override;
    void cancelCmd(const Lzk::DeviceCommand &cmd) override;

    bool sendDataForProtocol(const AbstractDEProtocol *protocol, const QByteArray &data) override;
    bool isReadyForComm(const AbstractDEProtocol *protocol) const override;
    void notifyCmdSent(const DeviceCommand &cmd) override;
    void notifyTimeout(const DeviceCommand &cmd) override;
    void redetermineBestSocket(const AbstractDEProtocol *, const DeviceCommand &) override {}

private:
    enum class Direction { ToDevice, FromDevice };

    void carry(Direction direction, const ConnectionInfo &peer, const QByteArray &datagram);
    void schedule(Direction direction,
                  const ConnectionInfo &peer,
                  const QByteArray &datagram,
                  int delayMs);
    void arrive(Direction direction, const ConnectionInfo &peer, const QByteArray &datagram);
    int randomDelayMs();
    bool chance(double rate);

    ProtocolFactory m_factory;
    Responder m_responder;
    LinkFaults m_faults;
    QRandomGenerator m_random;
    bool m_ready = true;
    QList<QPair<ConnectionInfo, QPointer<AbstractDEProtocol>>> m_protocols;
    QList<SentDatagram> m_sent;
    int m_pendingDeliveries = 0;
    QElapsedTimer m_clock;
};

// A final version-2 reply to a command: RES set, EXP, REQ and WAI cleared, the device's id.
QByteArray makeReply(const QByteArray &command, quint32 uniqueId);

} // namespace Lzk::FakeDevice
