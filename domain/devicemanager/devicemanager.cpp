#include "devicemanager.h"

#include <base/binary/binaryconverter.h>
#include <base/config/deviceconfigrepo.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/commands/v2devicecommandfactory.h>
#include <base/transport/serialportlister.h>
#include <base/transport/slipdataexchanger.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/notifications/devicenotificationprocuniversal.h>
#include <domain/resources/deviceresourcestate.h>
#include <domain/sync/syncmanageramp.h>
#include <domain/sync/syncmanageramp2.h>
#include <domain/sync/syncmanagerspeaker.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

namespace Lzl {

Q_LOGGING_CATEGORY(lcDeviceManager, "zk.domain.devicemanager", QtWarningMsg)

namespace {

// Only message version 2 is spoken by the devices this manager creates.
constexpr int dmSupportedVersion = 1;
// Confirming reads number their commands apart from the device's own.
constexpr quint16 dmConfirmFirstSeqNo = 6000;

QString dmUidText(quint32 uniqueId)
{
    return Lzk::DirectlyConnectedDevice::hex(uniqueId);
}

bool dmSamePortLists(const QList<Lzk::SerialPortRef> &a, const QList<Lzk::SerialPortRef> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}

QSet<AbstractSyncManager::LinkCategory> dmDefaultBasicCategories()
{
    return {AbstractSyncManager::PulserLink,
            AbstractSyncManager::DeviceDataLink,
            AbstractSyncManager::PresetListLink};
}

} // namespace

DeviceManager::DeviceManager(const Lzk::DeviceConfigRepo *repo,
                             const QHostAddress &itf,
                             QObject *parent)
    : DeviceManager(repo, itf, Transports(), parent)
{}

DeviceManager::DeviceManager(const Lzk::DeviceConfigRepo *repo,
                             const QHostAddress &itf,
                             const Transports &transports,
                             QObject *parent)
    : QObject(parent)
    , m_repo(repo)
    , m_converter(new Lzk::BinaryConverter(repo, this))
    , m_serialFactory(
          std::make_unique<Lzk::V2DeviceCommandFactory>(Lzk::ConnectionInfo(), 1, serialFirstSeqNo))
    , m_portLister(transports.portLister ? transports.portLister
                                         : std::make_shared<Lzk::SystemSerialPortLister>())
    , m_dataRetryMs(transports.dataRetryMs)
    , m_slipExchanger(new Lzk::SlipDataExchanger(this))
    , m_ipExchanger(new Lzk::IpDataExchanger(itf,
                                             Lzk::AbstractHeader::ProtocolVersion(dmSupportedVersion),
                                             transports.ipIntervals,
                                             this))
    , m_pollTimer(new QTimer(this))
    , m_basicCats(dmDefaultBasicCategories())
{
    if (transports.serialOpener)
        m_slipExchanger->setOpener(transports.serialOpener);
}

DeviceManager::~DeviceManager()
{
    // Interests are withdrawn while their sync managers, our children, still live.
    m_linkInterests.clear();
    qDeleteAll(m_retryTimers);
    m_retryTimers.clear();
}

void DeviceManager::initSerialPolling()
{
    qCDebug(lcDeviceManager) << "Init Serial polling...";
    m_pollTimer->setInterval(serialPollMs);
    m_pollTimer->setSingleShot(false);
    connect(m_pollTimer, &QTimer::timeout, this, &DeviceManager::pollStep, Qt::UniqueConnection);
    m_pollTimer->start();
    connect(m_slipExchanger,
            &Lzk::SlipDataExchanger::portBusyChanged,
            this,
            &DeviceManager::portBusyStateChanged,
            Qt::UniqueConnection);
}

void DeviceManager::pollStep()
{
    const QList<Lzk::SerialPortRef> found = pollSerialPorts();
    const QList<Lzk::SerialPortRef> previous = m_activeSerialPorts;
    for (const Lzk::SerialPortRef &port : previous) {
        if (!found.contains(port))
            notifyConnectionLost(port);
    }
    for (const Lzk::SerialPortRef &port : found) {
        if (!previous.contains(port))
            queryDeviceDataViaSlip(port);
    }
    if (!dmSamePortLists(found, m_activeSerialPorts)) {
        m_activeSerialPorts = found;
        emit activeSerialPortsChanged();
    }
}

QList<Lzk::SerialPortRef> DeviceManager::pollSerialPorts() const
{
    QList<Lzk::SerialPortRef> result;
    const QList<Lzk::SerialPortRef> ports = m_portLister->availablePorts();
    for (const Lzk::SerialPortRef &port : ports) {
        // The system offers such devices twice; the "tty.usb" name is the one not to use.
        if (port.vendorId() == usbVendorId && port.productId() == usbProductId
            && !port.portName().startsWith(QLatin1String("tty.usb"), Qt::CaseSensitive))
            result.append(port);
    }
    return result;
}

Lzk::RetrieveDeviceDataRequest *DeviceManager::queryDeviceDataViaSlip(const Lzk::SerialPortRef &port)
{
    m_serialFactory->setConnectionInfo(Lzk::ConnectionInfo(port));
    auto *request = new Lzk::RetrieveDeviceDataRequest(m_serialFactory.get(), m_slipExchanger);
    connect(request, &Lzk::AbstractRequest::finished, this, [this, port, request] {
        onSerialDataReceived(port, request);
    });
    connect(request, &Lzk::AbstractRequest::failed, this, [this, port] {
        qCWarning(lcDeviceManager).noquote()
            << "Reading the device on" << port.portName() << "failed.";
        emit deviceInitFailed(port);
    });
    request->send();
    return request;
}

int DeviceManager::componentCount(const Lzk::DeviceData &data, quint32 uniqueId) const
{
    const int n = m_repo->nComponents(data);
    if (n >= 1)
        return n;
    qCCritical(lcDeviceManager).noquote() << "Device" << dmUidText(uniqueId) << "claims to have"
                                          << n << "components! Assuming 1 and trying to continue...";
    return 1;
}

void DeviceManager::onSerialDataReceived(const Lzk::SerialPortRef &port,
                                         const Lzk::RetrieveDeviceDataRequest *request)
{
    const Lzk::DeviceData data = request->deviceData();
    const quint32 uniqueId = request->uniqueId();
    // A device without components cannot be talked to at all; the network road makes it 1 too.
    const int n = componentCount(data, uniqueId);
    const Lzk::ConnectionInfo connection(port);

    Lzk::DirectlyConnectedDevice *device = m_initDevices.value(uniqueId);
    if (device) {
        qCDebug(lcDeviceManager).noquote()
            << "Device" << dmUidText(uniqueId) << "switched to serial line" << port.portName();
        m_pendingMoves.remove(device);
        device->setCommunicator(m_slipExchanger);
        device->setContactData(connection, dmSupportedVersion);
        device->setConnectionAlive(true);
        device->resetData(data, request->extension(), n);
    } else {
        device = new Lzk::DirectlyConnectedDevice(m_slipExchanger,
                                                  connection,
                                                  uniqueId,
                                                  dmSupportedVersion,
                                                  this);
        m_initDevices.insert(uniqueId, device);
        device->init(data,
                     m_converter,
                     m_repo->presetPreprocessor(data.typeId()),
                     n,
                     request->extension(),
                     buildPresetListSyncer(device, data));
        initNewDevice(device);
    }
    m_serialPorts.insert(device, port);
}

Lzk::DirectlyConnectedDevice *DeviceManager::deviceOnPort(const Lzk::SerialPortRef &port) const
{
    for (auto it = m_serialPorts.cbegin(); it != m_serialPorts.cend(); ++it) {
        if (it.value() == port)
            return it.key();
    }
    return nullptr;
}

void DeviceManager::notifyConnectionLost(const Lzk::SerialPortRef &port)
{
    m_slipExchanger->notifyConnectionLost(port);
    Lzk::DirectlyConnectedDevice *device = deviceOnPort(port);
    if (!device)
        return;
    m_serialPorts.remove(device);
    // Only the line it is on now matters: a device already back on the network stays there.
    if (!(device->connectionInfo().serialPort == port))
        return;
    const auto lastIp = m_lastIps.constFind(device);
    if (lastIp != m_lastIps.cend()) {
        qCDebug(lcDeviceManager).noquote() << "Device" << dmUidText(device->uniqueId())
                                           << "unplugged, back to" << lastIp->toString();
        device->setCommunicator(m_ipExchanger);
        device->setContactData(Lzk::ConnectionInfo(*lastIp), dmSupportedVersion);
    } else {
        device->setConnectionAlive(false);
    }
}

void DeviceManager::initIpPolling()
{
    qCDebug(lcDeviceManager) << "Init IP polling...";
    connect(m_ipExchanger,
            &Lzk::IpDataExchanger::onlineStateChanged,
            this,
            &DeviceManager::onOnlineStateChanged,
            Qt::UniqueConnection);
    connect(m_ipExchanger,
            &Lzk::IpDataExchanger::newProtocolStarted,
            this,
            &DeviceManager::registerNewProtocol,
            Qt::UniqueConnection);
    m_ipExchanger->init();
}

void DeviceManager::registerNewProtocol(const QHostAddress &ip, uint uniqueId, int version)
{
    if (version != dmSupportedVersion) {
        qCWarning(lcDeviceManager) << "registerNewProtocol: Ignoring unsupported pv#" << version;
        return;
    }
    if (m_initDevices.contains(uniqueId))
        moveIpDevice(ip, uniqueId);
    else
        prepareIpDevice(ip, uniqueId);
}

void DeviceManager::onOnlineStateChanged(const QHostAddress &ip,
                                         uint uniqueId,
                                         int version,
                                         bool isOnline)
{
    if (version != dmSupportedVersion) {
        qCWarning(lcDeviceManager) << "onlineStateChanged: Ignoring unsupported pv#" << version;
        return;
    }
    if (Lzk::DirectlyConnectedDevice *device = m_initDevices.value(uniqueId)) {
        const QHostAddress current = device->connectionInfo().ip;
        if (current == ip) {
            device->setConnectionAlive(isOnline);
            if (isOnline)
                device->reloadDeviceData();
            return;
        }
        if (isOnline) {
            moveIpDevice(ip, uniqueId);
            return;
        }
        qCDebug(lcDeviceManager).noquote()
            << "Device " << dmUidText(uniqueId) << "has been reported to go offline from IP"
            << ip.toString() << ", but it is also found under" << device->connectionInfo().toString();
        if (m_lastIps.value(device) == ip)
            m_lastIps.remove(device);
        if (m_pendingMoves.value(device) == ip)
            m_pendingMoves.remove(device);
        return;
    }
    if (isOnline) {
        prepareIpDevice(ip, uniqueId);
        return;
    }
    qCDebug(lcDeviceManager).noquote() << "onlineStateChange to offline for uninitialized device"
                                       << dmUidText(uniqueId) << "," << ip.toString();
    if (Lzk::DirectlyConnectedDevice *device = m_uninitDevices.value(uniqueId)) {
        m_lastIps.remove(device);
        device->setConnectionAlive(false);
    } else {
        qCCritical(lcDeviceManager).noquote()
            << "Device" << dmUidText(uniqueId) << "not found in uninitialized list.";
    }
}

void DeviceManager::prepareIpDevice(const QHostAddress &ip, quint32 uniqueId)
{
    if (Lzk::DirectlyConnectedDevice *device = m_uninitDevices.value(uniqueId)) {
        qCDebug(lcDeviceManager).noquote() << "Moving uninitialized device: uniqueId"
                                           << dmUidText(uniqueId) << ", IP" << ip.toString();
        m_lastIps.insert(device, ip);
        // The newest report is where the device answers now; its read checks the unique id.
        device->setCommunicator(m_ipExchanger);
        device->setContactData(Lzk::ConnectionInfo(ip), dmSupportedVersion);
        device->setConnectionAlive(true);
        queryDeviceDataViaIp(device);
        return;
    }
    qCDebug(lcDeviceManager).noquote()
        << "Preparing device: uniqueId" << dmUidText(uniqueId) << ", IP" << ip.toString();
    auto *device = new Lzk::DirectlyConnectedDevice(m_ipExchanger,
                                                    Lzk::ConnectionInfo(ip),
                                                    uniqueId,
                                                    dmSupportedVersion,
                                                    this);
    m_uninitDevices.insert(uniqueId, device);
    m_lastIps.insert(device, ip);
    queryDeviceDataViaIp(device);
}

void DeviceManager::moveIpDevice(const QHostAddress &ip, quint32 uniqueId)
{
    Lzk::DirectlyConnectedDevice *device = m_initDevices.value(uniqueId);
    if (!device)
        return;
    const Lzk::ConnectionInfo current = device->connectionInfo();
    if (device->isOnline() && current.isSerial()) {
        // Remembered only once the address proves to be this device's.
        qCDebug(lcDeviceManager).noquote()
            << "Device" << dmUidText(uniqueId) << "connected to" << current.toString()
            << "now also found under" << ip.toString();
    }
    if (m_pendingMoves.value(device) == ip)
        return;
    m_pendingMoves.insert(device, ip);

    // Another device may answer at that address (an address conflict, a stale report): ask
    // whoever is there for its unique id before anything of this device changes.
    auto factory = std::make_shared<Lzk::V2DeviceCommandFactory>(Lzk::ConnectionInfo(ip), 1, dmConfirmFirstSeqNo);
    auto *request = new Lzk::RetrieveDeviceDataRequest(factory.get(), m_ipExchanger);
    QPointer<Lzk::DirectlyConnectedDevice> target(device);
    connect(request, &Lzk::AbstractRequest::finished, this, [this, target, ip, request, factory] {
        if (target)
            completeMove(target, ip, request);
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this, target, ip, uniqueId, factory](Lzk::AbstractRequest::FailureReason) {
                qCWarning(lcDeviceManager).noquote()
                    << "Device" << dmUidText(uniqueId) << "reported under" << ip.toString()
                    << "but the address did not answer a data read; not moved.";
                if (target && m_pendingMoves.value(target) == ip)
                    m_pendingMoves.remove(target);
            });
    request->send();
}

void DeviceManager::completeMove(Lzk::DirectlyConnectedDevice *device,
                                 const QHostAddress &ip,
                                 const Lzk::RetrieveDeviceDataRequest *request)
{
    if (m_pendingMoves.value(device) != ip)
        return; // superseded by a serial line or a newer report
    m_pendingMoves.remove(device);
    if (request->uniqueId() != device->uniqueId()) {
        qCWarning(lcDeviceManager).noquote()
            << "Address" << ip.toString() << "reported for device" << dmUidText(device->uniqueId())
            << "is answered by" << dmUidText(request->uniqueId()) << "; not moved.";
        return;
    }
    m_lastIps.insert(device, ip);
    const Lzk::ConnectionInfo current = device->connectionInfo();
    if (device->isOnline() && current.isSerial()) {
        qCDebug(lcDeviceManager).noquote() << "Device" << dmUidText(device->uniqueId())
                                           << "stays on" << current.toString();
        return;
    }
    qCInfo(lcDeviceManager).noquote() << "Device" << dmUidText(device->uniqueId())
                                      << "moved:" << current.toString() << "->" << ip.toString();
    device->setCommunicator(m_ipExchanger);
    device->setContactData(Lzk::ConnectionInfo(ip), dmSupportedVersion);
    device->setConnectionAlive(true);
    device->reloadDeviceData();
}

void DeviceManager::queryDeviceDataViaIp(Lzk::DirectlyConnectedDevice *device)
{
    if (!device->isOnline()) {
        qCWarning(lcDeviceManager).noquote()
            << "Wanted queryDeviceData, but device (last seen under"
            << device->connectionInfo().ip.toString() << ") isn't found online.";
        return;
    }
    auto *request = new Lzk::RetrieveDeviceDataRequest(device);
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request] {
        onIpDataReceived(request);
    });
    connect(request, &Lzk::AbstractRequest::failed, this, [this, request] {
        onIpDeviceDataRequestFailed(request);
    });
    request->send();
}

void DeviceManager::onIpDataReceived(const Lzk::RetrieveDeviceDataRequest *request)
{
    const Lzk::DeviceData data = request->deviceData();
    const quint32 uniqueId = request->uniqueId();
    if (!m_uninitDevices.contains(uniqueId)) {
        qCWarning(lcDeviceManager).noquote() << "Unique ID confusion? Received" << dmUidText(uniqueId);
        return;
    }
    Lzk::DirectlyConnectedDevice *device = m_uninitDevices.take(uniqueId);
    if (QTimer *timer = m_retryTimers.take(device))
        timer->deleteLater();
    if (Lzk::DirectlyConnectedDevice *known = m_initDevices.value(uniqueId)) {
        qCWarning(lcDeviceManager).noquote() << "Device" << dmUidText(uniqueId)
                                             << "is already initialized:" << device << known;
        // The known object may be on a serial line: remember where the network has it.
        if (!m_lastIps.contains(known) && m_lastIps.contains(device))
            m_lastIps.insert(known, m_lastIps.value(device));
        m_lastIps.remove(device);
        return;
    }
    const int n = componentCount(data, uniqueId);
    device->init(data,
                 m_converter,
                 m_repo->presetPreprocessor(data.typeId()),
                 n,
                 request->extension(),
                 buildPresetListSyncer(device, data));
    m_initDevices.insert(uniqueId, device);
    initNewDevice(device);
}

void DeviceManager::initNewDevice(Lzk::DirectlyConnectedDevice *device)
{
    device->setDeviceNotificationProcessor(std::make_unique<DeviceNotificationProcUniversal>());
    notifyDeviceFound(device);
}

void DeviceManager::onIpDeviceDataRequestFailed(const Lzk::RetrieveDeviceDataRequest *request)
{
    qCDebug(lcDeviceManager).noquote()
        << "Failed to initialize device on" << request->hostAddress().toString() << ". Retry in"
        << m_dataRetryMs / 1000.0 << "seconds.";
    const quint32 uniqueId = request->uniqueId();
    Lzk::DirectlyConnectedDevice *device = m_uninitDevices.value(uniqueId);
    if (!device) {
        qCWarning(lcDeviceManager).noquote()
            << "Failed request for unknown uniqueId" << dmUidText(uniqueId);
        return;
    }
    if (QTimer *timer = m_retryTimers.value(device)) {
        timer->start(m_dataRetryMs);
        return;
    }
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    m_retryTimers.insert(device, timer);
    connect(timer, &QTimer::timeout, this, [this, device, timer] {
        m_retryTimers.remove(device);
        timer->deleteLater();
        if (m_uninitDevices.value(device->uniqueId()) == device
            && !device->connectionInfo().ip.isNull())
            queryDeviceDataViaIp(device);
    });
    timer->start(m_dataRetryMs);
}

bool DeviceManager::isProtocolBusyForConnection(const Lzk::ConnectionInfo &connection) const
{
    if (connection.isSerial())
        return m_slipExchanger->isProtocolBusyOnPort(connection.serialPort);
    if (connection.ip.isNull())
        return false;
    return m_ipExchanger->isProtocolBusyForIp(connection.ip);
}

void DeviceManager::stopAllConnections()
{
    for (AbstractSyncManager *manager : std::as_const(m_syncManagers))
        manager->stopConnection();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QHostAddress DeviceManager::lastIpOf(const Lzk::Device *device) const
{
    for (auto it = m_lastIps.cbegin(); it != m_lastIps.cend(); ++it) {
        if (it.key() == device)
            return it.value();
    }
    return {};
}

QList<Lzk::DirectlyConnectedDevice *> DeviceManager::initialisedDevices() const
{
    return m_initDevices.values();
}

Lzk::DirectlyConnectedDevice *DeviceManager::deviceForUniqueId(quint32 uniqueId) const
{
    return m_initDevices.value(uniqueId);
}

} // namespace Lzl
