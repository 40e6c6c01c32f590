#pragma once

#include <base/protocol/abstractheader.h>
#include <base/transport/ipdataexchanger.h>

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTimer;

namespace Lzk {

class BinaryConverter;
class Device;
class DeviceConfigRepo;
class DeviceGroup;
class DirectlyConnectedDevice;
class RetrieveDeviceDataRequest;

// A small registry of network devices on a UDP transport of its own: it makes a device object
// for every device the transport reports, reads its data record until that succeeds, follows
// online states and moves, and can group devices. It accepts either message version.
class DeviceConnectionManager final : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultRetryMs = 3000;

    struct Timing
    {
        IpDataExchanger::Intervals transport;
        // Between failed reads of a new device's data record.
        int retryMs = defaultRetryMs;
    };

    DeviceConnectionManager(DeviceConfigRepo *repo,
                            const QHostAddress &itf,
                            bool readPresetLists,
                            AbstractHeader::ProtocolVersion version,
                            QObject *parent = nullptr);
    DeviceConnectionManager(DeviceConfigRepo *repo,
                            const QHostAddress &itf,
                            bool readPresetLists,
                            AbstractHeader::ProtocolVersion version,
                            const Timing &timing,
                            QObject *parent = nullptr);
    ~DeviceConnectionManager() override;

    // The initialised device with that unique id, or null.
    DirectlyConnectedDevice *getDeviceObject(quint32 uniqueId) const;
    // Initialised devices only, in no particular order; groups are not listed.
    QList<DirectlyConnectedDevice *> devices() const;
    // Null, with a warning, for an empty list: a group needs a first member.
    DeviceGroup *groupDevices(const QList<DirectlyConnectedDevice *> &devices);
    void setIpWatchlist(const QList<QHostAddress> &addresses);
    void stopSendingPing();
    IpDataExchanger *transport() const { return m_transport; }

signals:
    void newDeviceFound(Lzk::Device *device);
    void newDeviceInitialized(Lzk::Device *device);

private:
    void initDataExchanger();
    void registerNewProtocol(const QHostAddress &ip, uint uniqueId, int version);
    void onOnlineStateChanged(const QHostAddress &ip, uint uniqueId, int version, bool isOnline);
    void prepareDevice(const QHostAddress &ip, quint32 uniqueId, int version);
    void moveDevice(const QHostAddress &ip, quint32 uniqueId, int version);
    void
    updateDeviceContactData(DirectlyConnectedDevice *device, const QHostAddress &ip, int version);
    void queryDeviceData(DirectlyConnectedDevice *device);
    void onDeviceDataReceived(RetrieveDeviceDataRequest *request);
    void onDeviceDataRequestFailed(RetrieveDeviceDataRequest *request);
    void initNewDevice(DirectlyConnectedDevice *device);

    DeviceConfigRepo *m_repo = nullptr;                               // not owned
    BinaryConverter *m_binaryConverter = nullptr;                     // child
    IpDataExchanger *m_transport = nullptr;                           // child once started
    QHash<quint32, DirectlyConnectedDevice *> m_uninitialisedDevices; // children
    QHash<DirectlyConnectedDevice *, QTimer *> m_retryTimers;         // children
    QHash<quint32, DirectlyConnectedDevice *> m_initialisedDevices;   // children
    QList<DeviceGroup *> m_groups;                                    // children
    int m_retryMs = defaultRetryMs;
    bool m_readPresetLists = false;
};

} // namespace Lzk
