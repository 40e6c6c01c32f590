#include "directlyconnecteddevice.h"

#include "devicenotificationprocessor.h"
#include "presetlistsyncer.h"
#include "retrievedevicedatarequest.h"
#include "simplecommandrequest.h"
#include "submitdevicedatarequest.h"
#include "submitpresetrequest.h"

#include <base/core/logging.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/protocol/devicecommunicator.h>
#include <base/protocol/monitoring/monitoringdata.h>

namespace Lzk {

namespace {

enum NotificationType : int {
    LiveCommands = 1,
    DeviceDataMsg = 2,
    PresetRecall = 4,
    Monitoring = 10,
};

// Flags byte of a recall notification.
constexpr quint8 recallDirtyBit = 0x01;
constexpr quint8 recallUserPresetBit = 0x02;
constexpr quint8 recallBaseFollowsBit = 0x04;
constexpr quint8 recallBanksFollowBit = 0x08;

} // namespace

QString DirectlyConnectedDevice::hex(quint32 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

DirectlyConnectedDevice::DirectlyConnectedDevice(DeviceCommunicator *communicator,
                                                 const ConnectionInfo &connection,
                                                 quint32 uniqueId,
                                                 int protocolVersion,
                                                 QObject *parent)
    : Device(parent)
    , m_communicator(communicator)
    , m_connection(connection)
    , m_uniqueId(uniqueId)
    , m_factory(AbstractDeviceCommandFactory::createDeviceCommandFactory(
          AbstractHeader::ProtocolVersion(protocolVersion), connection, 1, 0))
{
    if (m_communicator) {
        connectNonResponses();
        connect(m_communicator.data(),
                &DeviceCommunicator::actionGlitch,
                this,
                &DirectlyConnectedDevice::onActionGlitch);
    }
}

DirectlyConnectedDevice::~DirectlyConnectedDevice() = default;

QList<const AbstractDeviceCommandFactory *> DirectlyConnectedDevice::cmdFactories() const
{
    return {m_factory.get()};
}

void DirectlyConnectedDevice::init(const DeviceData &data,
                                   BinaryConverter *converter,
                                   const AbstractPresetPreprocessor *preprocessor,
                                   int nComponents,
                                   const DeviceDataExtension &extension,
                                   PresetListSyncer *syncer)
{
    qCDebug(lcDevice).noquote() << "Init device: uniqueId" << hex(m_uniqueId) << ", FW"
                                << data.firmwareVersion().toString();
    setBinaryConverter(converter);
    setPresetPreprocessor(preprocessor);
    if (syncer)
        setPresetListSyncer(syncer);
    resetData(data, extension, nComponents);
}

void DirectlyConnectedDevice::resetData(const DeviceData &data,
                                        const DeviceDataExtension &extension,
                                        int nComponents)
{
    m_deviceData = data;
    m_extension = extension;
    m_nComponents = nComponents;
    m_factory->setNComponents(nComponents);
    // The record the device announced itself with is that of its first component only.
    if (nComponents >= 2)
        reloadDeviceData();
}

RetrieveDeviceDataRequest *DirectlyConnectedDevice::reloadDeviceData()
{
    auto *request = new RetrieveDeviceDataRequest(this);
    connect(request, &AbstractRequest::finished, this, [this, request] {
        onDeviceDataReceived(request);
    });
    request->send();
    return request;
}

void DirectlyConnectedDevice::onDeviceDataReceived(RetrieveDeviceDataRequest *request)
{
    m_deviceData = request->deviceData();
    m_extension = request->extension();
    emit deviceDataChanged(this);
    emit receivedDeviceData(this);
}

SubmitDeviceDataRequest *DirectlyConnectedDevice::submitDeviceDataInternal(
    const DeviceData &data, const QByteArray &extension, bool extensionOnly, quint8 componentId)
{
    auto *request
        = SubmitDeviceDataRequest::create(this, data, extension, extensionOnly, componentId);
    // Connected before the caller can connect: the reload starts before anybody else hears of
    // the end, and it follows failures too, since a failed write may have changed part.
    const auto reload = [this, request] { request->followUpReloadRequest = reloadDeviceData(); };
    connect(request, &AbstractRequest::finished, this, reload);
    connect(request, &AbstractRequest::failed, this, reload);
    request->send();
    return request;
}

SubmitPresetRequest *DirectlyConnectedDevice::submitRawPresetToPresetIdx(
    const QList<QByteArray> &binaries, const PresetInfoList::Index &index, bool external)
{
    return sendPresetSubmission(this, binaries, index, external);
}

SubmitPresetRequest *
DirectlyConnectedDevice::sendPresetSubmission(Device *target,
                                              const QList<QByteArray> &binaries,
                                              const PresetInfoList::Index &index,
                                              bool external)
{
    auto *request = new SubmitPresetRequest(target, binaries, index);
    if (index == PresetInfoList::ActiveIndex)
        request->setCmdTimeout(recallTimeoutMs);
    request->setPresetExternal(external);
    request->send();
    return request;
}

tDeviceData DirectlyConnectedDevice::patchDeviceDataForMember(const tDeviceData &record, int) const
{
    tDeviceData patched = record;
    if (!m_deviceData.data().isEmpty())
        patched.firmwareVersion = m_deviceData.data().first().firmwareVersion;
    return patched;
}

SimpleCommandRequest *DirectlyConnectedDevice::prepareSwitchToBootloaderRequest(bool flag)
{
    auto *request
        = new SimpleCommandRequest(this, [flag](const AbstractDeviceCommandFactory *factory) {
              return QList<DeviceCommand>{factory->switchToBootloaderCmd(flag)};
          });
    request->retainLocalIp();
    return request;
}

AbstractHeader::ProtocolVersion DirectlyConnectedDevice::protocolVersion() const
{
    return m_factory->protocolVersion();
}

void DirectlyConnectedDevice::setConnectionAlive(bool alive)
{
    if (alive == m_connectionAlive)
        return;
    m_connectionAlive = alive;
    emit onlineStateChanged(this);
}

void DirectlyConnectedDevice::setCommunicator(DeviceCommunicator *communicator)
{
    if (communicator == m_communicator)
        return;
    if (m_communicator)
        disconnect(m_communicator.data(), nullptr, this, nullptr);
    m_communicator = communicator;
    if (m_communicator)
        connectNonResponses();
}

void DirectlyConnectedDevice::setDeviceNotificationProcessor(
    std::unique_ptr<DeviceNotificationProcessor> processor)
{
    m_notificationProcessor = std::move(processor);
}

void DirectlyConnectedDevice::setContactData(const ConnectionInfo &connection, int protocolVersion)
{
    if (AbstractHeader::ProtocolVersion(protocolVersion) != m_factory->protocolVersion()) {
        m_factory = AbstractDeviceCommandFactory::createDeviceCommandFactory(
            AbstractHeader::ProtocolVersion(protocolVersion), connection, m_nComponents, 0);
    }
    if (connection == m_connection)
        return;
    m_connection.ip = connection.ip;
    m_connection.serialPort = connection.serialPort;
    m_factory->setConnectionInfo(connection);
    emit deviceDataChanged(this);
}

void DirectlyConnectedDevice::connectNonResponses()
{
    connect(m_communicator.data(),
            &DeviceCommunicator::receivedNonResponse,
            this,
            &DirectlyConnectedDevice::onNonResponseReceived);
}

bool DirectlyConnectedDevice::isOwnMessage(const BasicHeader &header,
                                           const MessageSender &sender) const
{
    if (header.uniqueId() != m_uniqueId)
        return false;
    if (!m_communicator || !m_communicator->comesFrom(sender, m_connection)) {
        qCDebug(lcDevice).noquote()
            << "Dropping message of type" << hex(quint32(header.msgType())) << "for"
            << hex(m_uniqueId) << "from" << sender.connection.toString() << sender.port
            << ": not the device's connection" << m_connection.toString();
        return false;
    }
    return true;
}

void DirectlyConnectedDevice::onNonResponseReceived(const BasicHeader &header,
                                                    const MessageSender &sender)
{
    if (!isOwnMessage(header, sender))
        return;
    if (header.isFlagSet(BasicHeader::StatusBit::NTF) || header.msgType() == Monitoring) {
        processNotification(header);
        return;
    }
    qCDebug(lcDevice).noquote() << "Ignoring non-response non-notification from" << name() << ":"
                                << hex(quint32(header.msgType()));
}

void DirectlyConnectedDevice::onActionGlitch(const BasicHeader &header, const MessageSender &sender)
{
    if (isOwnMessage(header, sender))
        emit actionGlitch();
}

void DirectlyConnectedDevice::processAncillaryNotification(const BasicHeader &header)
{
    qCDebug(lcDevice).noquote() << "Received ancillary notification from" << technicalName() << ":"
                                << hex(quint32(header.msgType()));
    processNotification(header);
}

void DirectlyConnectedDevice::processNotification(const BasicHeader &header)
{
    const QByteArray payload = header.msgData();
    switch (header.msgType()) {
    case LiveCommands: {
        const LiveCmdGroup group = liveCmdGroupFromByteArray(payload);
        if (group.isEmpty()) {
            qCDebug(lcDevice).noquote() << "Ignoring unsupported live cmd from" << name();
            return;
        }
        // A live change on the device leaves its active preset unlike the stored one.
        if (PresetListSyncer *syncer = presetListSyncer())
            syncer->notifyActivePresetSmudged();
        emit liveCmdGroupReceived(group);
        return;
    }
    case DeviceDataMsg:
        if (!m_notificationProcessor) {
            qCDebug(lcDevice) << "Ignoring MsgDeviceData notification: no processor installed";
            return;
        }
        if (m_notificationProcessor->applyDeviceDataNotification(
                payload, m_deviceData, m_extension)) {
            emit deviceDataChanged(this);
        } else {
            qCDebug(lcDevice).noquote()
                << "Ignoring unsupported Lzk::DeviceData notification from" << name();
        }
        return;
    case PresetRecall:
        processRecall(payload);
        return;
    case Monitoring: {
        const MonitoringData data(payload);
        if (data.isValid())
            emit receivedMonitoringData(this, data, header.componentId());
        else
            qCWarning(lcDevice).noquote() << "Received invalid MonitoringData from" << name();
        return;
    }
    default:
        qCDebug(lcDevice).noquote() << "Ignoring unsupported notification from" << name() << ":"
                                    << hex(quint32(header.msgType()));
    }
}

void DirectlyConnectedDevice::processRecall(const QByteArray &payload)
{
    if (payload.size() <= 3) {
        qCWarning(lcDevice) << "Received presetRecall notification too small" << payload.size();
        return;
    }
    const auto flags = quint8(payload.at(1));
    const bool withBanks = flags & recallBanksFollowBit;
    if (withBanks && payload.size() <= 5) {
        qCWarning(lcDevice) << "Received presetRecallWithBanks notification too small"
                            << payload.size();
        return;
    }
    const PresetInfoList::Index recalled{quint8(payload.at(2)),
                                         bool(flags & recallUserPresetBit),
                                         withBanks ? quint8(payload.at(4)) : quint8(0)};
    PresetInfoList::Index base = recalled;
    if (flags & recallBaseFollowsBit)
        base = {quint8(payload.at(3)), false, withBanks ? quint8(payload.at(5)) : quint8(0)};
    emit recallNotificationReceived(recalled, base, flags & recallDirtyBit);
}

} // namespace Lzk
