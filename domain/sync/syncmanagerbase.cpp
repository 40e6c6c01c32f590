#include "syncmanagerbase.h"

#include <base/devices/device.h>
#include <base/requests/abstractrequest.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/pulsetiming.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <domain/core/logging.h>
#include <domain/deviceutils/devicetexts.h>

#include <chrono>
#include <utility>

namespace Lzl {

namespace {

constexpr Lzk::ConnectionPulser::MonitoringPeriod wantedMonitoringPeriod()
{
    return std::chrono::duration_cast<Lzk::ConnectionPulser::MonitoringPeriod>(
        Lzk::PulseTiming::monitoringPeriod);
}

} // namespace

SyncManagerBase::SyncManagerBase(Lzk::Device *device, QObject *parent)
    : AbstractSyncManager(parent)
    , m_device(device)
    , m_pulser(new Lzk::ConnectionPulser(device))
{
    connect(m_pulser,
            &Lzk::ConnectionPulser::connectionStateChanged,
            this,
            &SyncManagerBase::updatePulserLinkState);
    connect(
        m_device, &Lzk::Device::onlineStateChanged, this, &SyncManagerBase::onOnlineStateChanged);
    connect(m_device, &Lzk::Device::deviceDataChanged, this, &SyncManagerBase::onDeviceDataChanged);
    // The diagnostics read the preset library version that a list reading brings.
    if (Lzk::PresetListSyncer *syncer = m_device->presetListSyncer()) {
        connect(syncer,
                &Lzk::PresetListSyncer::retrievedPresetList,
                this,
                &SyncManagerBase::updateDiagnosticMsgs);
    }
    updateDeviceSpecMini();
    updateDeviceData();
    updateConnectionInfo();
    updateDiagnosticMsgs();
}

SyncManagerBase::~SyncManagerBase() = default;

bool SyncManagerBase::shouldStartPulsing() const
{
    return m_device->isOnline() && !m_pulser->isConnected() && matchesUnderlyingDevice();
}

void SyncManagerBase::resyncPulser()
{
    if (shouldStartPulsing())
        m_pulser->startPulsing(
            Lzk::PulseTiming::pulsePeriod, Lzk::PulseTiming::connectionTimeout, false);
}

bool SyncManagerBase::mayTakeOver() const
{
    return matchesUnderlyingDevice() && m_pulser->mayTakeOver();
}

void SyncManagerBase::stopConnection()
{
    m_pulser->stopPulsing();
}

Lzk::AbstractRequest *SyncManagerBase::takeOver()
{
    return m_pulser->startPulsing(
        Lzk::PulseTiming::pulsePeriod, Lzk::PulseTiming::connectionTimeout, true);
}

int SyncManagerBase::monitoringPeriod() const
{
    return m_pulser->monitoringPeriod();
}

void SyncManagerBase::onOnlineStateChanged()
{
    resyncPulser();
    updateConnectionInfo();
    emit isOnlineChanged();
}

void SyncManagerBase::updatePulserLinkState(Lzk::ConnectionPulser::ConnectionState state)
{
    switch (state) {
    case Lzk::ConnectionPulser::Connected:
        setLinkState(PulserLink, InSync);
        break;
    case Lzk::ConnectionPulser::Connecting:
        setLinkState(PulserLink, Syncing);
        break;
    case Lzk::ConnectionPulser::Disconnected:
        // Whatever we had may have changed on the device meanwhile: read it all again.
        resetAllLinkStates();
        break;
    }
    updateMonitoringLinkState();
}

void SyncManagerBase::updateMonitoringLinkState()
{
    const LinkState state
        = interestCount(MonitoringLink) > 0 ? currentLinkStateForCategory(PulserLink) : OutOfSync;
    setLinkState(MonitoringLink, state);
}

void SyncManagerBase::updateSyncLevel()
{
    const bool monitoring = interestCount(MonitoringLink) > 0;
    m_pulser->setMonitoringPeriod(monitoring ? wantedMonitoringPeriod()
                                             : Lzk::ConnectionPulser::MonitoringPeriod{0});
    updateSyncLevelHook();
    updateMonitoringLinkState();
}

void SyncManagerBase::resyncCategory(LinkCategory cat)
{
    switch (cat) {
    case PulserLink:
        resyncPulser();
        break;
    case PresetListLink:
        resyncPresetList();
        break;
    case DeviceDataLink:
        resyncDeviceData();
        break;
    case XoverPresetInfoLink:
        resyncXoverPresetInfoList();
        break;
    case PresetLink:
        resyncPreset([] {}, [] {}, false);
        break;
    case CusConListLink:
        emit externalResyncRequested(CusConListLink);
        break;
    case PowerAmpPresetInfoLink:
        resyncPowerAmpPresetInfoList();
        break;
    case CusConDefinitionLink:
    case CusConValuesLink:
    case MonitoringLink:
        break;
    }
}

void SyncManagerBase::onDeviceDataChanged()
{
    updateDeviceData();
    updateConnectionInfo();
    updateDeviceSpecMini();
    updateDiagnosticMsgs();
}

void SyncManagerBase::updateDeviceData()
{
    const Lzk::DeviceData data = m_device->deviceData();
    if (data.data() == std::as_const(m_deviceData).data())
        return;
    m_deviceData = data;
    emit deviceDataChanged();
}

void SyncManagerBase::updateDeviceSpecMini()
{
    const Lzk::DeviceSpecMini spec = Lzk::deviceSpecMini(m_device);
    if (spec == m_deviceSpecMini)
        return;
    m_deviceSpecMini = spec;
    emit deviceSpecMiniChanged();
}

void SyncManagerBase::updateConnectionInfo()
{
    const QString text = Lzl::connectionString(m_device);
    if (text == m_connectionInfo)
        return;
    m_connectionInfo = text;
    emit connectionInfoChanged();
}

void SyncManagerBase::updateDiagnosticMsgs()
{
    // Drops a binding set on the property; observers hear of it only when the list differs.
    m_diagnosticMsgs.setValue(Lzl::diagnosticMsgs(m_device));
}

bool SyncManagerBase::isRunning(const QPointer<Lzk::AbstractRequest> &request)
{
    return request && !request->isFinished();
}

void SyncManagerBase::followNameSubmission(Lzk::SubmitDeviceDataRequest *request,
                                           std::function<void()> onDone)
{
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request, onDone] {
        Lzk::RetrieveDeviceDataRequest *verify = request->followUpReloadRequest.data();
        if (!verify) {
            onDone();
            return;
        }
        connect(verify,
                &Lzk::AbstractRequest::failed,
                this,
                [this](Lzk::AbstractRequest::FailureReason reason) {
                    qCDebug(lcDomainSync) << "submitName verification failed:"
                                          << Lzk::AbstractRequest::reasonToString(reason);
                    setLinkState(DeviceDataLink, OutOfSync);
                });
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                qCDebug(lcDomainSync)
                    << "submitName failed:" << Lzk::AbstractRequest::reasonToString(reason);
                setLinkState(DeviceDataLink, OutOfSync);
            });
}

void SyncManagerBase::dropRequest(QPointer<Lzk::AbstractRequest> &request)
{
    if (Lzk::AbstractRequest *old = request.data()) {
        disconnect(old, nullptr, this, nullptr);
        old->abort();
    }
    request.clear();
}

} // namespace Lzl
