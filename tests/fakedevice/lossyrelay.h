#pragma once

#include "faultylink.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPair>

class QUdpSocket;

namespace Lzk::FakeDevice {

// Stands between the program and a device: datagrams to its address are passed on to the
// device, the device's answers come back from the relay's address, and both ways suffer the
// same seeded faults. The kernel's own network emulation is not at hand on every test machine.
class LossyRelay final : public QObject
{
    Q_OBJECT
public:
    LossyRelay(const QHostAddress &device, quint16 devicePort, QObject *parent = nullptr);
    ~LossyRelay() override;

    // Port 0 lets the system choose; port() tells which.
    [[nodiscard]] bool bind(const QHostAddress &address, quint16 port);
    quint16 port() const;
    void setFaults(const LinkFaults &faults, quint32 seed);

    int dropped() const;
    int duplicated() const;

private:
    using Endpoint = QPair<QHostAddress, quint16>;

    void readFromProgram();
    void readFromDevice(QUdpSocket *upstream, const Endpoint &program);
    QUdpSocket *upstreamFor(const Endpoint &program);

    QHostAddress m_device;
    quint16 m_devicePort = 0;
    QUdpSocket *m_listen = nullptr;           // child
    FaultyLink *m_toDevice = nullptr;         // child
    FaultyLink *m_toProgram = nullptr;        // child
    QHash<Endpoint, QUdpSocket *> m_upstream; // children; one per program socket
};

} // namespace Lzk::FakeDevice
