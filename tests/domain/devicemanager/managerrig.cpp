#include "managerrig.h"

#include <base/devices/directlyconnecteddevice.h>

#include <QCoreApplication>
#include <QTest>

#include <cstring>
#include <tests/base/transport/udprig.h>

namespace ZkTest {

Lzk::SerialPortRef devicePort(const QString &path)
{
    return Lzk::SerialPortRef::fromPath(path,
                                        Lzl::DeviceManager::usbVendorId,
                                        Lzl::DeviceManager::usbProductId);
}

Lzk::tDeviceData recordOfType(quint16 deviceType, quint8 nComponentsClaimed)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = deviceType;
    record.nComponentsClaimed = nComponentsClaimed;
    record.firmwareVersion = 0x02000000;
    const char name[] = "Rig";
    std::memcpy(record.name.data(), name, sizeof(name));
    return record;
}

ManagerRig::ManagerRig(const Lzk::DeviceConfigRepo *repo,
                       const QHostAddress &programAddress,
                       quint16 devicePort,
                       int dataRetryMs,
                       int pollMs)
{
    Lzl::DeviceManager::Transports transports;
    transports.ipIntervals = quickIntervals(devicePort);
    // By default discovery pings only at the start: the test decides when devices speak again.
    transports.ipIntervals.pollMs = pollMs;
    transports.ipIntervals.connectionTimeoutMs = 60000;
    transports.portLister = ports;
    transports.dataRetryMs = dataRetryMs;
    manager = std::make_unique<Lzl::DeviceManager>(repo, programAddress, transports);
    found = std::make_unique<QSignalSpy>(manager.get(), &Lzl::DeviceManager::deviceFound);
}

void ManagerRig::startIp(const QList<QHostAddress> &watchlist)
{
    manager->ipExchanger()->setWatchlist(watchlist);
    manager->initIpPolling();
}

void ManagerRig::drain()
{
    manager->stopAllConnections();
    waitUntil(
        [this] {
            for (Lzk::DirectlyConnectedDevice *device : manager->initialisedDevices()) {
                if (manager->isProtocolBusyForConnection(device->connectionInfo()))
                    return false;
            }
            return true;
        },
        5000);
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace ZkTest
