#include "syncmanageramp2.h"

#include <base/binary/daglobal/daglobalspecs.h>
#include <base/core/littleendian.h>
#include <base/device/devicedataextension.h>
#include <base/devices/device.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/core/logging.h>
#include <domain/presetcontexts/globalpresetcontext.h>
#include <domain/userpresets/pup.h>

#include <QMetaEnum>

namespace Lzl {

namespace {

constexpr quint8 uptimeRecordType = 9;
constexpr qsizetype uptimeRecordLength = 10;

const char *requestStateName(const Lzk::AbstractRequest *request)
{
    const auto *basic = qobject_cast<const Lzk::BasicRequest *>(request);
    if (!basic)
        return request->isFinished() ? "Finished" : "Pending";
    return QMetaEnum::fromType<Lzk::BasicRequest::State>().valueToKey(basic->state());
}

bool isPending(const QPointer<Lzk::AbstractRequest> &request)
{
    return request && !request->isFinished();
}

} // namespace

SyncManagerAmp2::SyncManagerAmp2(Lzk::DPreset *preset,
                                 Lzk::Device *device,
                                 const Lzk::ModelConfigRepo *repo,
                                 QObject *parent)
    : SyncManagerBase(device, parent)
    , m_preset(preset)
    , m_syncer(qobject_cast<Lzk::PresetListSyncerAmp2 *>(device->presetListSyncer()))
    , m_liveSyncer(new LiveSyncer(preset, device, this))
    , m_presetContext(std::make_shared<GlobalPresetContext>(repo))
{
    if (!m_syncer) {
        // Every list and preset operation goes through the syncer: without one the manager
        // would act on nothing, so it makes its own.
        qCWarning(lcDomainSync) << device->technicalName()
                                << "has no Amp2 preset list syncer; making one";
        m_syncer = new Lzk::PresetListSyncerAmp2(
            device, DeviceConfigHelper::hasDspAmpAmpPresets(device->typeId()));
        if (!device->presetListSyncer())
            device->setPresetListSyncer(m_syncer);
    }
    m_lastUptimeReport.start();
    updateContextMini();
    m_preset->setContext(m_presetContext);

    connect(device, &Lzk::Device::onlineStateChanged, this, [this](Lzk::Device *dev) {
        if (dev->isOnline())
            m_offlineSince.invalidate();
        else if (!m_offlineSince.isValid())
            m_offlineSince.start();
    });
    connect(
        device, &Lzk::Device::deviceDataChanged, this, [this] { updateBufferFromDeviceData(); });
    connect(device, &Lzk::Device::receivedDeviceData, this, [this] { updateUptimes(); });
    connect(m_syncer, &Lzk::PresetListSyncer::activePresetChanged, this, [this] {
        notifyCurrentPresetChange();
    });
    connect(m_syncer, &Lzk::PresetListSyncerAmp2::xoverListSyncStateChanged, this, [this] {
        updateXoverListSyncState();
    });
    connect(m_syncer, &Lzk::PresetListSyncerAmp2::powerAmpListSyncStateChanged, this, [this] {
        updatePowerAmpListSyncState();
    });
    connect(m_syncer, &Lzk::PresetListSyncerAmp2::retrievedXoverList, this, [this] {
        emit xoverPresetInfoListChanged();
    });
    connect(m_syncer, &Lzk::PresetListSyncerAmp2::retrievedPowerAmpList, this, [this] {
        emit powerAmpPresetInfoListChanged();
    });
    connect(m_syncer, &Lzk::PresetListSyncer::presetListRetrievalFailed, this, [this] {
        setLinkState(PresetListLink, OutOfSync);
    });
    connect(m_syncer, &Lzk::PresetListSyncer::retrievedPresetList, this, [this] {
        setLinkState(PresetListLink, InSync);
    });
    connect(m_liveSyncer,
            &LiveSyncer::syncStateChanged,
            this,
            [this](LiveSyncer::State state, LiveSyncer::Reason reason) {
                onSyncerStateChanged(state, reason);
            });

    updateBufferFromDeviceData();
    updateUptimes();
}

SyncManagerAmp2::~SyncManagerAmp2() = default;

bool SyncManagerAmp2::matchesDtiStatic(Lzk::DeviceTypeId dti)
{
    return DeviceConfigHelper::hasAmp2PresetScheme(dti);
}

const Lzk::PresetDescription *SyncManagerAmp2::userPresetDescription() const
{
    return m_preset->presetDescription();
}

const Lzk::TreeItemDescription *SyncManagerAmp2::itemDescriptionByTag(const QString &tag) const
{
    return m_preset->itemDescriptionByTag(tag);
}

QList<AbstractSyncManager::LinkCategory> SyncManagerAmp2::supportedCategories() const
{
    QList<LinkCategory> cats{PulserLink,
                             DeviceDataLink,
                             PresetListLink,
                             XoverPresetInfoLink,
                             PresetLink,
                             MonitoringLink,
                             CusConListLink,
                             CusConDefinitionLink,
                             CusConValuesLink};
    if (hasAmpPresets())
        cats << PowerAmpPresetInfoLink;
    return cats;
}

bool SyncManagerAmp2::hasAmpPresets() const
{
    return device() && DeviceConfigHelper::hasDspAmpAmpPresets(device()->typeId());
}

int SyncManagerAmp2::nChannelsMax() const
{
    return Lzk::Amp2::nChannelsForDeviceSpec(deviceSpecMini());
}

QString SyncManagerAmp2::presetNamingSuggestion() const
{
    return Pup::dateTimeBasedPresetNamingSuggestion();
}

Lzk::XoverPresetInfoList SyncManagerAmp2::xoverPresetInfoList() const
{
    return m_syncer ? m_syncer->xoverPresetInfoList() : Lzk::XoverPresetInfoList{};
}

Lzk::PowerAmpPresetInfoList SyncManagerAmp2::powerAmpPresetInfoList() const
{
    return m_syncer ? m_syncer->powerAmpPresetInfoList() : Lzk::PowerAmpPresetInfoList{};
}

Lzk::BrandMap SyncManagerAmp2::xoverBrandMap() const
{
    return m_syncer ? m_syncer->brandMap() : Lzk::BrandMap{};
}

Lzk::AbstractRequest *SyncManagerAmp2::submitUserInput(const UserInputChoice &)
{
    qCWarning(lcDomainSync) << "submitUserInput is not offered for Amp2 device"
                            << device()->technicalName();
    return nullptr;
}

void SyncManagerAmp2::sendBrokenMsg()
{
    m_liveSyncer->sendBrokenMsg();
}

// Device data and name

void SyncManagerAmp2::updateContextMini()
{
    if (!matchesUnderlyingDevice()) {
        m_liveSyncer->setActive(false);
        stopConnection();
    }
    m_presetContext->setDeviceSpecMini(Lzk::deviceSpecMini(device()));
}

void SyncManagerAmp2::updateBufferFromDeviceData()
{
    if (isPending(m_nameRequestSubmit)) {
        qCDebug(lcDomainSync) << "Ignoring deviceDataChanged, as our nameRequestSubmit is in state"
                              << requestStateName(m_nameRequestSubmit);
        return;
    }
    updateContextMini();
    setLinkState(DeviceDataLink, InSync);
}

void SyncManagerAmp2::submitName(const QString &name)
{
    dropRequest(m_nameRequestSubmit);
    dropRequest(m_reloadRequest);
    Lzk::DeviceData data = deviceData();
    data.setName(name);
    Lzk::SubmitDeviceDataRequest *request = device()->submitDeviceData(data, 255);
    setLinkState(DeviceDataLink, Syncing);
    // The device's own handler, connected first, has stored its read-back by now.
    followNameSubmission(request, [this] { setLinkState(DeviceDataLink, InSync); });
    m_nameRequestSubmit = request;
}

void SyncManagerAmp2::resyncDeviceData()
{
    auto *direct = qobject_cast<Lzk::DirectlyConnectedDevice *>(device());
    if (!direct) {
        qCDebug(lcDomainSync) << "Omitting device data reload for" << device()->technicalName();
        setLinkState(DeviceDataLink, InSync);
        return;
    }
    if (currentLinkStateForCategory(DeviceDataLink) == Syncing) {
        qCDebug(lcDomainSync) << "Ignoring resyncDeviceData sync is ongoing:"
                              << m_reloadRequest.data() << m_nameRequestSubmit.data();
        return;
    }
    setLinkState(DeviceDataLink, Syncing);
    Lzk::AbstractRequest *request = direct->reloadDeviceData();
    connect(request, &Lzk::AbstractRequest::failed, this, [this] {
        setLinkState(DeviceDataLink, OutOfSync);
    });
    m_reloadRequest = request;
}

void SyncManagerAmp2::updateUptimes()
{
    const Lzk::DeviceDataExtension extension = device()->deviceDataExtension();
    if (extension.componentCount() == 0)
        return;
    const std::optional<QByteArray> record = Lzk::DeviceDataExtension::readRecord(
        extension.blocks().first(), uptimeRecordType, uptimeRecordLength);
    if (!record)
        return;
    m_lastUptimeReport.restart();
    m_uptimeBase.first = qint64(Lzk::loadLe<quint32>(record->constData() + 2));
    m_uptimeBase.second = qint64(Lzk::loadLe<quint32>(record->constData() + 6));
}

SyncManagerAmp2::Uptime SyncManagerAmp2::uptime() const
{
    const qint64 ms = m_offlineSince.isValid() ? m_offlineSince.msecsSinceReference()
                                                     - m_lastUptimeReport.msecsSinceReference()
                                               : m_lastUptimeReport.elapsed();
    return m_uptimeBase + qMax<qint64>(0, ms) / 1000;
}

// Lists

void SyncManagerAmp2::resyncPresetList()
{
    dropRequest(m_presetListRequest);
    setLinkState(PresetListLink, Syncing);
    m_presetListRequest = m_syncer->resyncPresetList();
}

void SyncManagerAmp2::resyncXoverPresetInfoList()
{
    m_syncer->resyncXoverList();
}

void SyncManagerAmp2::resyncPowerAmpPresetInfoList()
{
    m_syncer->resyncPowerAmpList();
}

static void mapListState(SyncManagerAmp2 *manager,
                         AbstractSyncManager::LinkCategory cat,
                         Lzk::PresetListSyncerAmp2::State state)
{
    switch (state) {
    case Lzk::PresetListSyncerAmp2::InSync:
        manager->setLinkState(cat, AbstractSyncManager::InSync);
        break;
    case Lzk::PresetListSyncerAmp2::Syncing:
        manager->setLinkState(cat, AbstractSyncManager::Syncing);
        break;
    case Lzk::PresetListSyncerAmp2::OutOfSync:
        manager->setLinkState(cat, AbstractSyncManager::OutOfSync);
        break;
    }
}

void SyncManagerAmp2::updateXoverListSyncState()
{
    mapListState(this, XoverPresetInfoLink, m_syncer->xlSyncState());
}

void SyncManagerAmp2::updatePowerAmpListSyncState()
{
    mapListState(this, PowerAmpPresetInfoLink, m_syncer->palSyncState());
}

void SyncManagerAmp2::updateSyncLevelHook()
{
    m_syncer->setNonGlobalListsAutoSync(interestCount(XoverPresetInfoLink) > 0
                                        || interestCount(PowerAmpPresetInfoLink) > 0);
}

// The active preset

void SyncManagerAmp2::clearFlags()
{
    m_presetSyncOngoing = false;
    m_presetUnreadable = false;
}

void SyncManagerAmp2::updatePresetSyncState()
{
    if (m_presetSyncOngoing) {
        setLinkState(PresetLink, Syncing);
        return;
    }
    switch (m_liveSyncer->state()) {
    case LiveSyncer::Pending:
        setLinkState(PresetLink, Syncing);
        break;
    case LiveSyncer::Idle:
        setLinkState(PresetLink, InSync);
        break;
    case LiveSyncer::Inactive:
        setLinkState(PresetLink, m_presetUnreadable ? Unreadable : OutOfSync);
        break;
    }
}

void SyncManagerAmp2::notifyPresetSyncBegin()
{
    m_presetSyncOngoing = true;
    m_liveSyncer->setActive(false);
    updatePresetSyncState();
    emit presetSyncStarted();
}

void SyncManagerAmp2::notifyPresetSyncFinish()
{
    clearFlags();
    m_liveSyncer->setActive(true);
    // Already Idle gives no state change, so derive it here too.
    updatePresetSyncState();
}

void SyncManagerAmp2::notifyPresetSyncFail(bool unreadable)
{
    m_presetSyncOngoing = false;
    m_presetUnreadable = unreadable;
    updatePresetSyncState();
}

void SyncManagerAmp2::resyncPreset(Callback onDone, Callback onFail, bool)
{
    if (isPending(m_presetRetrieval)) {
        qCDebug(lcDomainSync) << "resyncPreset is ongoing in state"
                              << requestStateName(m_presetRetrieval);
        connect(m_presetRetrieval.data(), &Lzk::AbstractRequest::finished, this, [=, this] {
            if (currentLinkStateForCategory(PresetLink) == InSync)
                onDone();
            else
                onFail();
        });
        connect(
            m_presetRetrieval.data(), &Lzk::AbstractRequest::failed, this, [onFail] { onFail(); });
        return;
    }
    if (isPending(m_presetSubmit)) {
        qCDebug(lcDomainSync) << "presetSubmit is ongoing in state"
                              << requestStateName(m_presetSubmit);
        connect(
            m_presetSubmit.data(), &Lzk::AbstractRequest::finished, this, [onDone] { onDone(); });
        connect(m_presetSubmit.data(), &Lzk::AbstractRequest::failed, this, [onFail] { onFail(); });
        return;
    }
    notifyPresetSyncBegin();
    Lzk::RetrievePresetRequest *request = m_syncer->retrieveActiveMultiPreset();
    connect(request, &Lzk::AbstractRequest::finished, this, [=, this] {
        onPresetRetrieved(request->preset(), onDone, onFail);
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [=, this](Lzk::AbstractRequest::FailureReason reason) {
                const Lzk::DeviceError error = request->error();
                qCDebug(lcDomainSync)
                    << "Failed resync, reason:" << int(reason) << error.toString();
                m_presetUnreadable = (reason == Lzk::AbstractRequest::Rejected
                                      && error.code == Lzk::DeviceError::ErrCode::UNKNOWN_RESOURCE)
                                     || reason == Lzk::AbstractRequest::ErrorProcessing;
                m_presetSyncOngoing = false;
                updatePresetSyncState();
                onFail();
            });
    prRegisterRequest(request, 1.0);
    m_presetRetrieval = request;
}

void SyncManagerAmp2::onPresetRetrieved(const Lzk::DPreset *retrieved,
                                        const Callback &onDone,
                                        const Callback &onFail)
{
    if (retrieved)
        m_preset->copyStateFrom(*retrieved, true);
    const Lzk::PresetTypeId expected
        = DeviceConfigHelper::zudPresetIdByDeviceId(device()->typeId());
    if (!retrieved || m_preset->presetTypeId() != expected) {
        qCDebug(lcDomainSync) << "Got Preset PTI" << qint32(m_preset->presetTypeId())
                              << ", expected" << qint32(expected);
        notifyPresetSyncFail(true);
        onFail();
        return;
    }
    const int nMax = nChannelsMax();
    const int nIn = Lzk::TreeItemAddressHelper::nInputs(m_preset);
    const int nOut = Lzk::TreeItemAddressHelper::nOutputs(m_preset);
    if (nMax == 0 || (nOut == nMax && nIn <= nMax)) {
        clearFlags();
        m_liveSyncer->setActive(true);
        updatePresetSyncState();
        onDone();
        return;
    }
    qCDebug(lcDomainSync) << "Inconsistent Amp2 preset for" << deviceSpecMini().fullModelId()
                          << ": got nInputs=" << nIn << "nOutputs=" << nOut
                          << "; expected nOutputs ==" << nMax << "and nInputs <=" << nMax;
    notifyPresetSyncFail(true);
    onFail();
}

Lzk::AbstractRequest *SyncManagerAmp2::syncPresetToDevice(bool external)
{
    cancelOngoingPresetSync();
    Lzk::AbstractRequest *request = m_syncer->submitActivePreset(*m_preset, true, external);
    notifyPresetSyncBegin();
    connect(request, &Lzk::AbstractRequest::finished, this, [this] { notifyPresetSyncFinish(); });
    connect(request, &Lzk::AbstractRequest::failed, this, [this] {
        clearFlags();
        updatePresetSyncState();
    });
    prRegisterRequest(request, 1.0);
    m_presetSubmit = request;
    return request;
}

void SyncManagerAmp2::cancelOngoingPresetSync()
{
    for (QPointer<Lzk::AbstractRequest> *pending : {&m_presetSubmit, &m_presetRetrieval}) {
        if (*pending) {
            disconnect(pending->data(), nullptr, this, nullptr);
            (*pending)->abort();
        }
    }
}

void SyncManagerAmp2::notifyCurrentPresetChange()
{
    m_recallAfterSubmit = false;
    // Our own push with external false ends here, inside its finished signal.
    const bool pushFinished = m_presetSubmit && m_presetSubmit->isFinished();
    cancelOngoingPresetSync();
    if (interestCount(PresetLink) >= 1) {
        resyncPreset([] {}, [] {}, false);
        return;
    }
    if (pushFinished) {
        // Nobody reads the preset back, but the device holds what we pushed.
        notifyPresetSyncFinish();
        return;
    }
    // No read follows: whatever transfer was running no longer decides PresetLink.
    m_presetSyncOngoing = false;
    m_liveSyncer->setActive(false);
    updatePresetSyncState();
}

void SyncManagerAmp2::onSyncerStateChanged(LiveSyncer::State state, LiveSyncer::Reason reason)
{
    if (state == LiveSyncer::Inactive && reason == LiveSyncer::DeviceResync
        && interestCount(PresetLink) >= 1) {
        resyncPreset([] {}, [] {}, false);
        return;
    }
    updatePresetSyncState();
}

} // namespace Lzl
