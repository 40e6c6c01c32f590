#pragma once

#include <base/device/devicedata.h>
#include <base/devices/device.h>
#include <base/protocol/serialportref.h>
#include <base/requests/basicrequest.h>
#include <base/transport/ipdataexchanger.h>
#include <base/transport/slipport.h>
#include <domain/sync/abstractsyncmanager.h>

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>

#include <memory>
#include <vector>

class QTimer;

namespace Lzk {
class AbstractSerialPortLister;
class BinaryConverter;
class DeviceConfigRepo;
class DirectlyConnectedDevice;
class PresetListSyncer;
class RetrieveDeviceDataRequest;
class SlipDataExchanger;
class V2DeviceCommandFactory;
struct ConnectionInfo;
} // namespace Lzk

namespace Lzl {

class DeviceResourceState;
class DeviceUserPresetModel;

// Owns both device transports and every device object reached through them: one object per
// unique id, whichever address or line the device is found on. A device is read once found,
// then registered with the sync manager that fits its type and announced with deviceFound.
// Device objects are never deleted while the manager lives.
class DeviceManager final : public QObject
{
    Q_OBJECT
public:
    static constexpr int serialPollMs = 300;
    static constexpr int defaultDataRetryMs = 3000;
    static constexpr quint16 usbVendorId = 0x1FC9;
    static constexpr quint16 usbProductId = 0x80DD;
    static constexpr quint16 serialFirstSeqNo = 5000;

    // What tests replace: the UDP port and timings, the list of serial ports and how a line
    // is opened, and the delay of a data-read retry.
    struct Transports
    {
        Lzk::IpDataExchanger::Intervals ipIntervals;
        std::shared_ptr<const Lzk::AbstractSerialPortLister> portLister; // null: the system's
        Lzk::SerialOpener serialOpener;                                   // null: a real port
        int dataRetryMs = defaultDataRetryMs;
    };

    DeviceManager(const Lzk::DeviceConfigRepo *repo,
                  const QHostAddress &itf,
                  QObject *parent = nullptr);
    DeviceManager(const Lzk::DeviceConfigRepo *repo,
                  const QHostAddress &itf,
                  const Transports &transports,
                  QObject *parent = nullptr);
    ~DeviceManager() override;

    void initSerialPolling();
    void initIpPolling();

    // The ports that qualify as device ports now.
    QList<Lzk::SerialPortRef> pollSerialPorts() const;
    QList<Lzk::SerialPortRef> activeSerialPorts() const { return m_activeSerialPorts; }
    // Reads the data record of the device on a port; the request is sent and deletes itself.
    Lzk::RetrieveDeviceDataRequest *queryDeviceDataViaSlip(const Lzk::SerialPortRef &port);
    void notifyConnectionLost(const Lzk::SerialPortRef &port);

    void registerNewProtocol(const QHostAddress &ip, uint uniqueId, int version);
    void onOnlineStateChanged(const QHostAddress &ip, uint uniqueId, int version, bool isOnline);
    void prepareIpDevice(const QHostAddress &ip, quint32 uniqueId);
    // The device moves only once a read from the new address confirms its unique id.
    void moveIpDevice(const QHostAddress &ip, quint32 uniqueId);
    void queryDeviceDataViaIp(Lzk::DirectlyConnectedDevice *device);
    void initNewDevice(Lzk::DirectlyConnectedDevice *device);

    bool isProtocolBusyForConnection(const Lzk::ConnectionInfo &connection) const;
    void stopAllConnections();

    // Registration.
    void notifyDeviceFound(Lzk::Device *device);
    // For devices without transport (simulated, mock): registered and announced only.
    void injectDevice(Lzk::Device *device);
    // Only sync managers made afterwards are affected.
    void setBasicSyncCategories(QSet<AbstractSyncManager::LinkCategory> categories);
    QSet<AbstractSyncManager::LinkCategory> basicSyncCategories() const { return m_basicCats; }
    Lzk::PresetListSyncer *buildPresetListSyncer(Lzk::Device *device,
                                                 const Lzk::DeviceData &data) const;
    bool maySyncDevice(const Lzk::Device *) const { return true; }
    // Initialised devices only.
    Lzk::DirectlyConnectedDevice *deviceForUniqueId(quint32 uniqueId) const;
    AbstractSyncManager *syncerForDevice(const Lzk::Device *device) const;
    DeviceResourceState *resourceStateForDevice(const Lzk::Device *device) const;
    // The per-device user preset model is not part of this build yet: always null.
    DeviceUserPresetModel *userPresetListModelForDevice(const Lzk::Device *device);

    // For the program's own views and tests.
    Lzk::IpDataExchanger *ipExchanger() const { return m_ipExchanger; }
    Lzk::SlipDataExchanger *serialExchanger() const { return m_slipExchanger; }
    QHostAddress lastIpOf(const Lzk::Device *device) const;
    QList<Lzk::DirectlyConnectedDevice *> initialisedDevices() const;
    bool isUninitialised(quint32 uniqueId) const { return m_uninitDevices.contains(uniqueId); }
    // The link interests the manager holds, one per sync manager made.
    const std::vector<LinkInterest> &linkInterests() const { return m_linkInterests; }

signals:
    void activeSerialPortsChanged();
    void deviceInitFailed(Lzk::SerialPortRef port);
    void portBusyStateChanged(Lzk::SerialPortRef port);
    void deviceFound(Lzk::Device *device);
    void syncFailed(Lzk::Device *device,
                    Lzl::SyncFail errorCode,
                    Lzk::BasicRequest::FailureReason reason);

private:
    void pollStep();
    void onSerialDataReceived(const Lzk::SerialPortRef &port,
                              const Lzk::RetrieveDeviceDataRequest *request);
    void onIpDataReceived(const Lzk::RetrieveDeviceDataRequest *request);
    void onIpDeviceDataRequestFailed(const Lzk::RetrieveDeviceDataRequest *request);
    void completeMove(Lzk::DirectlyConnectedDevice *device,
                      const QHostAddress &ip,
                      const Lzk::RetrieveDeviceDataRequest *request);
    int componentCount(const Lzk::DeviceData &data, quint32 uniqueId) const;
    Lzk::DirectlyConnectedDevice *deviceOnPort(const Lzk::SerialPortRef &port) const;

    const Lzk::DeviceConfigRepo *m_repo = nullptr;
    Lzk::BinaryConverter *m_converter = nullptr; // child
    std::unique_ptr<Lzk::V2DeviceCommandFactory> m_serialFactory;
    std::shared_ptr<const Lzk::AbstractSerialPortLister> m_portLister;
    int m_dataRetryMs = defaultDataRetryMs;
    Lzk::SlipDataExchanger *m_slipExchanger = nullptr; // child
    Lzk::IpDataExchanger *m_ipExchanger = nullptr;     // child
    QList<Lzk::SerialPortRef> m_activeSerialPorts;
    QTimer *m_pollTimer = nullptr; // child
    QMap<Lzk::DirectlyConnectedDevice *, QTimer *> m_retryTimers;
    QMap<quint32, Lzk::DirectlyConnectedDevice *> m_uninitDevices;
    QMap<quint32, Lzk::DirectlyConnectedDevice *> m_initDevices;

    QHash<const Lzk::Device *, AbstractSyncManager *> m_syncManagers;
    QHash<const Lzk::Device *, DeviceResourceState *> m_resourceStates;
    QSet<const Lzk::Device *> m_announced;
    QSet<AbstractSyncManager::LinkCategory> m_basicCats;
    std::vector<LinkInterest> m_linkInterests;

    QMap<Lzk::DirectlyConnectedDevice *, Lzk::SerialPortRef> m_serialPorts;
    QMap<Lzk::DirectlyConnectedDevice *, QHostAddress> m_lastIps;
    // Addresses a known device was reported under, waiting for the confirming read.
    QMap<Lzk::DirectlyConnectedDevice *, QHostAddress> m_pendingMoves;
};

} // namespace Lzl
