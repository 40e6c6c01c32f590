#pragma once

#include <base/device/tdevicedata.h>
#include <base/transport/serialportlister.h>
#include <domain/devicemanager/devicemanager.h>

#include <QHostAddress>
#include <QList>
#include <QSignalSpy>

#include <memory>

namespace Lzk {
class DeviceConfigRepo;
} // namespace Lzk

namespace ZkTest {

// The serial ports a test announces, as the system would list plugged-in devices.
class AnnouncedPortLister final : public Lzk::AbstractSerialPortLister
{
public:
    QList<Lzk::SerialPortRef> availablePorts() const override { return ports; }

    QList<Lzk::SerialPortRef> ports;
};

// A device port as the system lists one of ours: the right USB identifiers.
Lzk::SerialPortRef devicePort(const QString &path);

// A record of the given type with a terminated name; 0 components claimed unless said.
Lzk::tDeviceData recordOfType(quint16 deviceType, quint8 nComponentsClaimed = 0);

// A device manager whose UDP transport talks to fakes on the test's own loopback addresses
// through its watch list, and whose serial poll sees only announced ports.
struct ManagerRig
{
    ManagerRig(const Lzk::DeviceConfigRepo *repo,
               const QHostAddress &programAddress,
               quint16 devicePort,
               int dataRetryMs = Lzl::DeviceManager::defaultDataRetryMs,
               int pollMs = 60000);

    // Starts discovery of the given addresses.
    void startIp(const QList<QHostAddress> &watchlist);
    // Stops every connection, lets the transports finish what is in flight and ended
    // requests delete themselves, so the manager can go.
    void drain();

    std::shared_ptr<AnnouncedPortLister> ports = std::make_shared<AnnouncedPortLister>();
    std::unique_ptr<Lzl::DeviceManager> manager;
    std::unique_ptr<QSignalSpy> found;
};

} // namespace ZkTest
