#pragma once

#include "faultylink.h"

#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

namespace Lzk::FakeDevice {

class DeviceEngine;

// The device engine on a UDP socket: every datagram is answered to its sender, and what the
// device sends on its own goes to whoever spoke to it last.
class UdpFront final : public QObject
{
    Q_OBJECT
public:
    explicit UdpFront(DeviceEngine &engine, QObject *parent = nullptr);
    ~UdpFront() override;

    // Port 0 lets the system choose; port() tells which.
    [[nodiscard]] bool bind(const QHostAddress &address, quint16 port);
    QString errorString() const;
    QHostAddress address() const;
    quint16 port() const;
    void close();

    // Applied to datagrams in both directions.
    void setLinkFaults(const LinkFaults &faults, quint32 seed);
    // Answers to senders in this subnet leave delayMs later (one device seen through two
    // interfaces, one of them slow).
    void addSlowSubnet(const QHostAddress &subnet, int prefixLength, int delayMs);

    int receivedCount() const { return m_receivedCount; }
    // Keeps every datagram that arrives, before the link faults, for tests that read the wire.
    void setRecording(bool on) { m_recording = on; }
    QList<QByteArray> recorded() const { return m_recorded; }

private:
    struct SlowSubnet
    {
        QHostAddress subnet;
        int prefixLength = 0;
        int delayMs = 0;
    };

    void readPending();
    void sendTo(const QByteArray &datagram, const QHostAddress &address, quint16 port);
    int delayFor(const QHostAddress &address) const;

    DeviceEngine &m_engine;
    QUdpSocket *m_socket = nullptr;   // child
    FaultyLink *m_inbound = nullptr;  // child
    FaultyLink *m_outbound = nullptr; // child
    QList<SlowSubnet> m_slowSubnets;
    QHostAddress m_lastPeer;
    quint16 m_lastPeerPort = 0;
    int m_receivedCount = 0;
    bool m_recording = false;
    QList<QByteArray> m_recorded;
};

} // namespace Lzk::FakeDevice
