#pragma once

#include "slipport.h"

#include <base/protocol/abstractdataexchanger.h>
#include <base/protocol/devicecommunicator.h>
#include <base/protocol/serialportref.h>

#include <QHash>

#include <memory>

namespace Lzk {

class AbstractDEProtocol;
class SlipUdpPort;
class V2DataExchangerProtocol;

// The transport for devices on serial lines: one datagram port and one version-2 protocol
// per serial port, made by the first command queued for it.
class SlipDataExchanger final : public DeviceCommunicator, public AbstractDataExchanger
{
    Q_OBJECT
public:
    static constexpr quint16 localDatagramPort = 5002;
    static constexpr quint16 deviceDatagramPort = 5001;

    explicit SlipDataExchanger(QObject *parent = nullptr);
    ~SlipDataExchanger() override;

    // How serial lines are opened from now on; ports already open keep theirs.
    void setOpener(const SerialOpener &opener) { m_opener = opener; }

    void queueCmd(const Lzk::DeviceCommand &cmd) override;
    void cancelCmd(const Lzk::DeviceCommand &cmd) override;

    bool sendDataForProtocol(const AbstractDEProtocol *protocol, const QByteArray &data) override;
    bool isReadyForComm(const AbstractDEProtocol *protocol) const override;
    void notifyCmdSent(const DeviceCommand &cmd) override;
    // Deferred to the next turn of the event loop, never emitted inside the protocol's call.
    void notifyTimeout(const DeviceCommand &cmd) override;
    void redetermineBestSocket(const AbstractDEProtocol *, const DeviceCommand &) override {}

    // (Re)opens the line of one port; false when it does not open.
    bool updatePort(const SerialPortRef &port);
    SlipUdpPort *portForProtocol(const AbstractDEProtocol *protocol) const;
    void notifyConnectionLost(const SerialPortRef &port);
    bool isProtocolBusyOnPort(const SerialPortRef &port) const;

signals:
    void portBusyChanged(Lzk::SerialPortRef port);

private:
    void onPacketReceived(const SlipUdpPort *source, const QByteArray &data);
    void onOnlineStateChanged(Lzk::AbstractDEProtocol *protocol,
                              uint uniqueId,
                              int version,
                              bool isOnline);
    std::optional<SerialPortRef> portOfProtocol(const AbstractDEProtocol *protocol) const;

    SerialOpener m_opener = openSerialPort;
    QHash<SerialPortRef, std::shared_ptr<SlipUdpPort>> m_ports;
    // Set in the destructor: time-outs of commands still queued then have nobody to reach.
    bool m_destroying = false;
    QHash<SerialPortRef, std::shared_ptr<V2DataExchangerProtocol>> m_protocols;
};

} // namespace Lzk
