#include "deviceconnectionmanager.h"

#include "devicegroup.h"
#include "directlyconnecteddevice.h"
#include "presetlistsynceruserbase.h"
#include "retrievedevicedatarequest.h"

#include <base/binary/binaryconverter.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/logging.h>
#include <base/device/tdevicedata.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/responseheader.h>

#include <QTimer>

namespace Lzk {

namespace {

using Dcd = DirectlyConnectedDevice;

} // namespace

DeviceConnectionManager::DeviceConnectionManager(DeviceConfigRepo *repo,
                                                 const QHostAddress &itf,
                                                 bool readPresetLists,
                                                 AbstractHeader::ProtocolVersion version,
                                                 QObject *parent)
    : DeviceConnectionManager(repo, itf, readPresetLists, version, Timing(), parent)
{}

DeviceConnectionManager::DeviceConnectionManager(DeviceConfigRepo *repo,
                                                 const QHostAddress &itf,
                                                 bool readPresetLists,
                                                 AbstractHeader::ProtocolVersion version,
                                                 const Timing &timing,
                                                 QObject *parent)
    : QObject(parent)
    , m_repo(repo)
    , m_binaryConverter(new BinaryConverter(repo, this))
    , m_transport(new IpDataExchanger(itf, version, timing.transport))
    , m_retryMs(timing.retryMs)
    , m_readPresetLists(readPresetLists)
{
    qCDebug(lcDevice) << "Constructing DeviceConnectionManager...";
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<tDeviceData>("tDeviceData");
    qRegisterMetaType<tHeaderResponse>("tHeaderResponse");
    qRegisterMetaType<BasicHeader>("BasicHeader");
    initDataExchanger();
}

DeviceConnectionManager::~DeviceConnectionManager() = default;

void DeviceConnectionManager::initDataExchanger()
{
    qCDebug(lcDevice) << "Init IP polling...";
    connect(m_transport,
            &IpDataExchanger::onlineStateChanged,
            this,
            &DeviceConnectionManager::onOnlineStateChanged);
    connect(m_transport,
            &IpDataExchanger::newProtocolStarted,
            this,
            &DeviceConnectionManager::registerNewProtocol);
    m_transport->setParent(this);
    m_transport->init();
}

DirectlyConnectedDevice *DeviceConnectionManager::getDeviceObject(quint32 uniqueId) const
{
    return m_initialisedDevices.value(uniqueId);
}

QList<DirectlyConnectedDevice *> DeviceConnectionManager::devices() const
{
    return m_initialisedDevices.values();
}

DeviceGroup *DeviceConnectionManager::groupDevices(const QList<DirectlyConnectedDevice *> &devices)
{
    if (devices.isEmpty()) {
        qCWarning(lcDevice) << "Cannot group no devices";
        return nullptr;
    }
    auto *group = new DeviceGroup(devices, this);
    m_groups.append(group);
    emit newDeviceFound(group);
    emit newDeviceInitialized(group);
    return group;
}

void DeviceConnectionManager::setIpWatchlist(const QList<QHostAddress> &addresses)
{
    m_transport->setWatchlist(addresses);
}

void DeviceConnectionManager::stopSendingPing()
{
    m_transport->stopSendingPing();
}

void DeviceConnectionManager::registerNewProtocol(const QHostAddress &ip,
                                                  uint uniqueId,
                                                  int version)
{
    if (m_initialisedDevices.contains(uniqueId))
        moveDevice(ip, uniqueId, version);
    else
        prepareDevice(ip, uniqueId, version);
}

void DeviceConnectionManager::onOnlineStateChanged(const QHostAddress &ip,
                                                   uint uniqueId,
                                                   int version,
                                                   bool isOnline)
{
    if (DirectlyConnectedDevice *device = m_initialisedDevices.value(uniqueId)) {
        if (device->connectionInfo().ip == ip && version == int(device->protocolVersion())) {
            device->setConnectionAlive(isOnline);
            if (isOnline)
                device->reloadDeviceData();
        } else if (isOnline) {
            moveDevice(ip, uniqueId, version);
            device->setConnectionAlive(true);
            device->reloadDeviceData();
        } else {
            qCDebug(lcDevice).noquote()
                << "Device " << Dcd::hex(uniqueId) << "has been reported to go offline from IP"
                << ip.toString() << ". However, we have already found it under"
                << device->connectionInfo().toString();
        }
        return;
    }
    if (isOnline) {
        prepareDevice(ip, uniqueId, version);
        return;
    }
    qCDebug(lcDevice).noquote() << "onlineStateChange to offline for uninitialized device"
                                << Dcd::hex(uniqueId) << "," << ip.toString();
    if (DirectlyConnectedDevice *device = m_uninitialisedDevices.value(uniqueId))
        device->setConnectionAlive(false);
    else
        qCCritical(lcDevice).noquote() << Dcd::hex(uniqueId) << "not found in uninitialized list.";
}

void DeviceConnectionManager::prepareDevice(const QHostAddress &ip, quint32 uniqueId, int version)
{
    if (DirectlyConnectedDevice *device = m_uninitialisedDevices.value(uniqueId)) {
        qCDebug(lcDevice).noquote() << "Moving uninitialized device: uniqueId" << Dcd::hex(uniqueId)
                                    << ", IP" << ip.toString() << ", pv#" << version;
        updateDeviceContactData(device, ip, version);
        queryDeviceData(device);
        return;
    }
    qCDebug(lcDevice).noquote() << "Preparing device: uniqueId" << Dcd::hex(uniqueId) << ", IP"
                                << ip.toString() << ", pv#" << version;
    auto *device
        = new DirectlyConnectedDevice(m_transport, ConnectionInfo(ip), uniqueId, version, this);
    m_uninitialisedDevices.insert(uniqueId, device);
    queryDeviceData(device);
}

void DeviceConnectionManager::moveDevice(const QHostAddress &ip, quint32 uniqueId, int version)
{
    DirectlyConnectedDevice *device = m_initialisedDevices.value(uniqueId);
    if (!device)
        return;
    qCDebug(lcDevice).noquote() << "Device" << Dcd::hex(uniqueId)
                                << "moved:" << device->connectionInfo().toString() << "pv#"
                                << int(device->protocolVersion()) << "to" << ip.toString() << "pv#"
                                << version;
    updateDeviceContactData(device, ip, version);
}

void DeviceConnectionManager::updateDeviceContactData(DirectlyConnectedDevice *device,
                                                      const QHostAddress &ip,
                                                      int version)
{
    device->setContactData(ConnectionInfo(ip), version);
    device->setConnectionAlive(true);
    device->reloadDeviceData();
}

void DeviceConnectionManager::queryDeviceData(DirectlyConnectedDevice *device)
{
    if (!device->isOnline()) {
        qCWarning(lcDevice).noquote()
            << "Wanted queryDeviceData, but device (last seen under"
            << device->connectionInfo().toString() << ") isn't found online.";
        return;
    }
    auto *request = new RetrieveDeviceDataRequest(device);
    connect(request, &AbstractRequest::finished, this, [this, request] {
        onDeviceDataReceived(request);
    });
    connect(request, &AbstractRequest::failed, this, [this, request] {
        onDeviceDataRequestFailed(request);
    });
    request->send();
}

void DeviceConnectionManager::onDeviceDataReceived(RetrieveDeviceDataRequest *request)
{
    const DeviceData data = request->deviceData();
    const quint32 uniqueId = request->uniqueId();
    if (m_initialisedDevices.contains(uniqueId))
        return;
    DirectlyConnectedDevice *device = m_uninitialisedDevices.take(uniqueId);
    if (!device) {
        qCWarning(lcDevice).noquote() << "Unique ID confusion - received" << Dcd::hex(uniqueId);
        return;
    }
    int nComponents = m_repo->nComponents(data);
    if (nComponents < 1) {
        qCWarning(lcDevice) << "Device claims to have" << nComponents << "components. Assuming 1.";
        nComponents = 1;
    }
    device->init(data,
                 m_binaryConverter,
                 m_repo->presetPreprocessor(data.typeId()),
                 nComponents,
                 request->extension(),
                 new PresetListSyncerUserBase(device));
    m_initialisedDevices.insert(uniqueId, device);
    initNewDevice(device);
}

void DeviceConnectionManager::initNewDevice(DirectlyConnectedDevice *device)
{
    emit newDeviceFound(device);
    PresetListSyncer *syncer = device->presetListSyncer();
    if (!m_readPresetLists || !syncer)
        return;
    // Stays connected: every later reading of the list announces the device again.
    connect(syncer,
            &PresetListSyncer::retrievedPresetList,
            this,
            &DeviceConnectionManager::newDeviceInitialized);
    syncer->resyncPresetList();
}

void DeviceConnectionManager::onDeviceDataRequestFailed(RetrieveDeviceDataRequest *request)
{
    qCDebug(lcDevice).noquote() << "Failed to initialize device on"
                                << request->hostAddress().toString() << ". Retry in"
                                << m_retryMs / 1000.0 << "seconds.";
    const quint32 uniqueId = request->uniqueId();
    DirectlyConnectedDevice *device = m_uninitialisedDevices.value(uniqueId);
    if (!device) {
        qCWarning(lcDevice).noquote()
            << "Failed request for unknown uniqueId" << Dcd::hex(uniqueId);
        return;
    }
    if (QTimer *pending = m_retryTimers.value(device)) {
        pending->start(m_retryMs);
        return;
    }
    // A child, unlike a loose timer, cannot outlive the manager.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, device, timer] {
        queryDeviceData(device);
        m_retryTimers.remove(device);
        timer->deleteLater();
    });
    m_retryTimers.insert(device, timer);
    timer->start(m_retryMs);
}

} // namespace Lzk
