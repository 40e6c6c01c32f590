#pragma once

#include "slipport.h"

#include <QObject>

namespace Lzk {

// Datagrams with a small UDP-like header, one per SLIP frame.
class SlipUdpPort final : public QObject
{
    Q_OBJECT
public:
    SlipUdpPort(const SerialPortRef &port,
                quint16 localPort,
                const SerialOpener &opener = openSerialPort,
                QObject *parent = nullptr);

    bool ready() const { return m_slipPort->ready(); }
    quint16 localPort() const { return m_localPort; }
    // False, and nothing sent, for a payload that the length field cannot hold.
    [[nodiscard]] bool sendPacket(const QByteArray &payload, quint16 remotePort);

signals:
    void packetReceived(QByteArray payload, ushort remotePort);
    void error(QSerialPort::SerialPortError error);

private:
    void onSlipPacketReceived(const QByteArray &frame);

    SlipPort *m_slipPort = nullptr; // child
    quint16 m_localPort = 0;
};

} // namespace Lzk
