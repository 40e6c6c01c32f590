#include "syncmanagerspeaker.h"

#include <base/core/exception.h>
#include <base/device/modelinfo.h>
#include <base/devices/device.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/requests/simplesequentialrequest.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/core/logging.h>
#include <domain/userpresets/pup.h>

#include <QMetaEnum>

#include <utility>

namespace Lzl {

namespace {

const Lzk::TIAddr &deviceNameAddr()
{
    static const Lzk::TIAddr addr{"device", "name"};
    return addr;
}

const Lzk::TIAddr &componentSpecAddr()
{
    static const Lzk::TIAddr addr{"device", "component-spec-mini"};
    return addr;
}

QString stateName(const Lzk::AbstractRequest *request)
{
    const auto *basic = qobject_cast<const Lzk::BasicRequest *>(request);
    if (!basic)
        return QStringLiteral("unknown");
    return QString::fromLatin1(
        QMetaEnum::fromType<Lzk::BasicRequest::State>().valueToKey(basic->state()));
}


} // namespace

SyncManagerSpeaker::SyncManagerSpeaker(Lzk::DPreset *workingPreset,
                                       Lzk::Device *device,
                                       QObject *parent)
    : SyncManagerBase(device, parent)
    , m_device(device)
    , m_presetListSyncer(device->presetListSyncer())
    , m_workingPreset(workingPreset)
    , m_componentSpec(Lzk::deviceSpecMini(device->deviceData(), device->deviceDataExtension()))
{
    connect(m_workingPreset, &Lzk::DPreset::valueChanged, this, [this](Lzk::TIAddr addr) {
        onWorkingPresetChanged(addr);
    });
    connect(m_device,
            &Lzk::Device::deviceDataChanged,
            this,
            &SyncManagerSpeaker::onSpeakerDeviceDataChanged);
    connect(m_presetListSyncer,
            &Lzk::PresetListSyncer::activePresetChanged,
            this,
            &SyncManagerSpeaker::notifyCurrentPresetChange);
    connect(m_presetListSyncer, &Lzk::PresetListSyncer::presetListRetrievalFailed, this, [this] {
        setLinkState(PresetListLink, OutOfSync);
    });
    connect(m_presetListSyncer, &Lzk::PresetListSyncer::retrievedPresetList, this, [this] {
        setLinkState(PresetListLink, InSync);
    });
}

SyncManagerSpeaker::~SyncManagerSpeaker() = default;

bool SyncManagerSpeaker::matchesDtiStatic(Lzk::DeviceTypeId dti)
{
    const int pti = Lzk::toInt(DeviceConfigHelper::developerPresetIdByDeviceId(dti));
    return pti == 251 || pti == 252;
}

const Lzk::PresetDescription *SyncManagerSpeaker::userPresetDescription() const
{
    return m_workingPreset->presetDescription();
}

QList<AbstractSyncManager::LinkCategory> SyncManagerSpeaker::supportedCategories() const
{
    return {PulserLink, DeviceDataLink, PresetListLink, PresetLink, MonitoringLink};
}

QString SyncManagerSpeaker::presetNamingSuggestion() const
{
    return Pup::dateTimeBasedPresetNamingSuggestion();
}

void SyncManagerSpeaker::onWorkingPresetChanged(const Lzk::TIAddr &addr)
{
    // The device name travels with the device data, not with the preset.
    if (addr != deviceNameAddr())
        setLinkState(PresetLink, OutOfSync);
}

// ---- device data -------------------------------------------------------------------------

void SyncManagerSpeaker::onSpeakerDeviceDataChanged()
{
    const Lzk::DeviceSpecMini spec
        = Lzk::deviceSpecMini(m_device->deviceData(), m_device->deviceDataExtension());
    if (spec != m_componentSpec) {
        m_componentSpec = spec;
        // The preset lists depend on the components.
        if (!isRunning(m_presetListReq))
            resyncPresetList();
    }
    maybeSetDevDataLinkStateInSync();
}

void SyncManagerSpeaker::maybeSetDevDataLinkStateInSync()
{
    if (currentLinkStateForCategory(DeviceDataLink) == OutOfSync)
        return;
    if (isRunning(m_nameReq) || isRunning(m_userInputReq) || isRunning(m_deviceDataReq))
        return;
    setLinkState(DeviceDataLink, InSync);
}

void SyncManagerSpeaker::submitName(const QString &name)
{
    dropRequest(m_nameReq);
    dropRequest(m_deviceDataReq);

    Lzk::DeviceData data = m_device->deviceData();
    data.setName(name);
    auto *request = m_device->submitDeviceData(data, 255);
    m_nameReq = request;
    setLinkState(DeviceDataLink, Syncing);
    followNameSubmission(request, [this] { maybeSetDevDataLinkStateInSync(); });
}

Lzk::AbstractRequest *SyncManagerSpeaker::submitUserInput(const UserInputChoice &input)
{
    const auto *choice = std::get_if<InputSelectPlusPT>(&input);
    if (!choice) {
        qCDebug(lcDomainSync) << "submitUserInput: no input selection with levels for"
                              << m_device->name();
        setLinkState(DeviceDataLink, OutOfSync);
        return nullptr;
    }
    dropRequest(m_userInputReq);

    Lzk::AbstractRequest *request
        = m_device->submitDeviceDataExtension(choice->inputSelect.buildDeviceDataExt(), 255);
    if (choice->sendPilotTone) {
        Lzk::AbstractRequest *pilot
            = m_device->submitDeviceDataExtension(choice->pilotTone.buildDeviceDataExt(), 255);
        request = new Lzk::SimpleSequentialRequest({request, pilot});
    }
    m_userInputReq = request;
    setLinkState(DeviceDataLink, Syncing);
    connect(request, &Lzk::AbstractRequest::finished, this, [this] {
        maybeSetDevDataLinkStateInSync();
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                qCDebug(lcDomainSync)
                    << "submitUserInput failed:" << Lzk::AbstractRequest::reasonToString(reason);
                setLinkState(DeviceDataLink, OutOfSync);
            });
    return request;
}

void SyncManagerSpeaker::resyncDeviceData()
{
    if (!qobject_cast<Lzk::DirectlyConnectedDevice *>(m_device)) {
        qCDebug(lcDomainSync) << "Omitting device data reload for" << m_device->name();
        setLinkState(DeviceDataLink, InSync);
        return;
    }
    if (currentLinkStateForCategory(DeviceDataLink) == Syncing) {
        qCDebug(lcDomainSync) << "Ignoring resyncDeviceData sync is ongoing:"
                              << m_deviceDataReq.data() << m_nameReq.data()
                              << m_userInputReq.data();
        return;
    }
    setLinkState(DeviceDataLink, Syncing);
    auto *device = static_cast<Lzk::DirectlyConnectedDevice *>(m_device);
    Lzk::AbstractRequest *request = device->reloadDeviceData();
    m_deviceDataReq = request;
    connect(request, &Lzk::AbstractRequest::failed, this, [this] {
        setLinkState(DeviceDataLink, OutOfSync);
    });
}

// ---- preset lists ------------------------------------------------------------------------

void SyncManagerSpeaker::resyncPresetList()
{
    if (m_presetListReq) {
        // Its failure handler marks the list out of step before it is cut off.
        m_presetListReq->abort();
        if (m_presetListReq)
            disconnect(m_presetListReq, nullptr, this, nullptr);
    }
    setLinkState(PresetListLink, Syncing);
    Lzk::AbstractRequest *request = m_presetListSyncer->resyncAllPresetLists();
    m_presetListReq = request;
    connect(request, &Lzk::AbstractRequest::finished, this, [this] {
        setLinkState(PresetListLink, InSync);
    });
    connect(request, &Lzk::AbstractRequest::failed, this, [this] {
        setLinkState(PresetListLink, OutOfSync);
    });
}

// ---- preset read -------------------------------------------------------------------------

void SyncManagerSpeaker::resyncPreset(Callback onSuccess, Callback onFailure, bool failOnCancel)
{
    m_successCallbacks.append(std::move(onSuccess));
    m_failureCallbacks.append(std::move(onFailure));
    if (failOnCancel)
        m_failOnCancel = true;

    if (isRunning(m_presetReadReq)) {
        qCDebug(lcDomainSync) << "resyncPreset is ongoing in state" << stateName(m_presetReadReq);
        return;
    }
    if (isRunning(m_presetSubmitReq)) {
        // Answered by a read started when the upload ends.
        qCDebug(lcDomainSync) << "presetSubmit is ongoing in state" << stateName(m_presetSubmitReq);
        return;
    }
    resyncPresetInternal();
}

void SyncManagerSpeaker::resyncPresetInternal()
{
    setLinkState(PresetLink, Syncing);
    Lzk::RetrievePresetRequest *request = m_presetListSyncer->retrieveActiveMultiPreset();
    m_presetReadReq = request;
    connect(request, &Lzk::AbstractRequest::finished, this, &SyncManagerSpeaker::onReadFinished);
    connect(request, &Lzk::AbstractRequest::failed, this, &SyncManagerSpeaker::onReadFailed);
    prRegisterRequest(request, 1.0);
}

void SyncManagerSpeaker::onReadFinished()
{
    auto *request = qobject_cast<Lzk::RetrievePresetRequest *>(m_presetReadReq.data());
    if (!request || !request->preset()) {
        setLinkState(PresetLink, OutOfSync);
        onSyncFailure();
        return;
    }
    m_workingPreset->copyStateFrom(*request->preset(), false);

    const Lzk::PresetTypeId expected
        = DeviceConfigHelper::zudPresetIdByDeviceId(m_device->deviceData().typeId());
    if (m_workingPreset->presetTypeId() != expected) {
        qCDebug(lcDomainSync) << "Got Preset PTI" << Lzk::toInt(m_workingPreset->presetTypeId())
                              << ", expected" << Lzk::toInt(expected);
        setLinkState(PresetLink, Unreadable);
        onSyncFailure();
        return;
    }

    const Lzk::DeviceSpecMini deviceSpec = Lzk::deviceSpecMini(m_device);
    Lzk::TreeItem *item = m_workingPreset->itemForAddressOrNull(componentSpecAddr());
    const Lzk::DeviceSpecMini presetSpec = Lzk::deviceSpecMiniFromItem(item);
    if (!item || presetSpec == deviceSpec) {
        setLinkState(PresetLink, InSync);
        onSyncSuccess();
    } else if (presetSpec.isUndefined()) {
        qCWarning(lcDomainSync) << "Received preset has no component spec defined. Setting"
                                << deviceSpec.fullModelIds();
        try {
            Lzk::setDeviceSpecMiniOnItem(deviceSpec, *item);
        } catch (const Lzk::Exception &e) {
            // More components than the preset type can hold: this device cannot run it.
            qCWarning(lcDomainSync) << "Cannot set component spec:" << e.what();
            setLinkState(PresetLink, Unreadable);
            onSyncFailure();
            return;
        }
        setLinkState(PresetLink, InSync);
        onSyncSuccess();
    } else {
        qCDebug(lcDomainSync) << "Got CSM" << presetSpec.fullModelIds() << ", expected"
                              << deviceSpec.fullModelIds();
        setLinkState(PresetLink, Unreadable);
        onSyncFailure();
    }
}

void SyncManagerSpeaker::onReadFailed(Lzk::AbstractRequest::FailureReason reason)
{
    const Lzk::DeviceError error = m_presetReadReq ? m_presetReadReq->error() : Lzk::DeviceError{};
    qCDebug(lcDomainSync) << "Failed resync, reason:" << int(reason) << error.toString();
    LinkState state = OutOfSync;
    if (reason == Lzk::AbstractRequest::ErrorProcessing)
        state = Unreadable;
    else if (reason == Lzk::AbstractRequest::Rejected
             && error.code == Lzk::DeviceError::ErrCode::UNKNOWN_RESOURCE)
        state = Unreadable;
    setLinkState(PresetLink, state);
    onSyncFailure();
}

void SyncManagerSpeaker::onSyncSuccess()
{
    answerQueued(m_successCallbacks);
}

void SyncManagerSpeaker::onSyncFailure()
{
    answerQueued(m_failureCallbacks);
}

void SyncManagerSpeaker::answerQueued(QList<Callback> &chosen)
{
    // Taken out first: a callback may queue the next read.
    const QList<Callback> callbacks = std::exchange(chosen, {});
    m_successCallbacks.clear();
    m_failureCallbacks.clear();
    m_failOnCancel = false;
    for (const Callback &callback : callbacks)
        callback();
}

void SyncManagerSpeaker::cancelOngoingPresetSync(bool failQueued)
{
    dropRequest(m_presetSubmitReq);
    dropRequest(m_presetReadReq);
    if (failQueued)
        onSyncFailure();
}

void SyncManagerSpeaker::notifyCurrentPresetChange()
{
    m_recallAfterUpload = false;
    if (interestCount(PresetLink) > 0) {
        cancelOngoingPresetSync(m_failOnCancel);
        resyncPresetInternal();
    } else {
        cancelOngoingPresetSync(true);
        setLinkState(PresetLink, OutOfSync);
    }
}

// ---- uploads and recalls -----------------------------------------------------------------

Lzk::AbstractRequest *SyncManagerSpeaker::syncPresetToDevice(bool external)
{
    cancelOngoingPresetSync(m_failOnCancel);
    Lzk::SubmitPresetRequest *request
        = m_presetListSyncer->submitActivePreset(*m_workingPreset, false, external);
    setLinkState(PresetLink, Syncing);
    // Reads asked for during the upload wait for its end; an announced change starts one
    // sooner and cuts these handlers off.
    auto readIfAsked = [this] {
        if (!m_successCallbacks.isEmpty() && !isRunning(m_presetReadReq))
            resyncPresetInternal();
    };
    connect(request, &Lzk::AbstractRequest::finished, this, [this, readIfAsked] {
        if (currentLinkStateForCategory(PresetLink) == Syncing)
            setLinkState(PresetLink, InSync);
        readIfAsked();
    });
    connect(request, &Lzk::AbstractRequest::failed, this, [this, readIfAsked] {
        setLinkState(PresetLink, OutOfSync);
        readIfAsked();
    });
    prRegisterRequest(request, 1.0);
    m_presetSubmitReq = request;
    return request;
}

Lzk::DeviceRequest *SyncManagerSpeaker::selectPresetInternal(const Lzk::PresetInfoList::Index &idx)
{
    if (!m_failOnCancel)
        cancelOngoingPresetSync(false);
    setLinkState(PresetLink, Syncing);
    Lzk::SimpleCommandRequest *request = m_presetListSyncer->recallPresetByIdx(idx, {});
    connect(request, &Lzk::AbstractRequest::failed, this, [this] {
        setLinkState(PresetLink, OutOfSync);
    });
    return request;
}

Lzk::AbstractRequest *SyncManagerSpeaker::submitCurrentAsNewPreset(const QString &name)
{
    m_workingPreset->writeValue(deviceNameAddr(), name, false);
    Lzk::SubmitPresetRequest *request = startNewSlotUpload(
        [&] { return m_presetListSyncer->submitNewPreset(*m_workingPreset, false, false); });
    m_recallAfterUpload = true;
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request] {
        onNewPresetUploaded(request);
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                qCDebug(lcDomainSync) << "Failed uploading preset to"
                                      << m_presetListSyncer->technicalName() << ":" << int(reason);
                setLinkState(PresetLink, OutOfSync);
            });
    return request;
}

void SyncManagerSpeaker::onNewPresetUploaded(Lzk::AbstractRequest *upload)
{
    // An announced change of the active preset during the upload wins over the recall.
    if (!m_recallAfterUpload)
        return;
    const auto *submit = static_cast<Lzk::SubmitPresetRequest *>(upload);
    Lzk::SimpleCommandRequest *recall
        = m_presetListSyncer->recallPresetByIdx(submit->index(), Lzk::PresetRecallFlag::Silent);
    m_activePresetStateReq = recall->followUpRequest.data();
}

Lzk::SubmitPresetRequest *
SyncManagerSpeaker::startNewSlotUpload(const std::function<Lzk::SubmitPresetRequest *()> &start)
{
    setLinkState(PresetListLink, Syncing);
    Lzk::SubmitPresetRequest *request = nullptr;
    try {
        request = start();
    } catch (...) {
        // No slot was free: nothing went out, so the list did not change.
        setLinkState(PresetListLink, OutOfSync);
        throw;
    }
    prRegisterRequest(request, 1.0);
    return request;
}

Lzk::AbstractRequest *SyncManagerSpeaker::submitNewPreset(std::unique_ptr<Lzk::DPreset> preset)
{
    // The upload carries its own image; the preset goes when this returns.
    return startNewSlotUpload(
        [&] { return m_presetListSyncer->submitNewPreset(*preset, false, false); });
}

Lzk::AbstractRequest *SyncManagerSpeaker::submitNewRawPreset(const QList<QByteArray> &parts,
                                                             bool flag)
{
    return startNewSlotUpload([&] { return m_presetListSyncer->submitNewRawPreset(parts, flag); });
}

} // namespace Lzl
