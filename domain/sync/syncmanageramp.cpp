#include "syncmanageramp.h"

#include "submituserpresetrequest.h"

#include <base/device/deviceenums.h>
#include <base/devices/device.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/core/logging.h>
#include <domain/deviceutils/deviceinputs.h>
#include <domain/deviceutils/devicetexts.h>
#include <domain/userpresets/userpresetcontext.h>

#include <QTimer>

#include <cmath>

namespace Lzl {

namespace {
constexpr quint8 allComponents = 255;
constexpr int masterGainRecordType = 3;
constexpr int userInputRecordType = 1;

} // namespace

SyncManagerAmp::SyncManagerAmp(Lzk::DPreset *workingPreset, Lzk::Device *device, QObject *parent)
    : SyncManagerBase(device, parent)
    , m_device(device)
    , m_presetListSyncer(device->presetListSyncer())
    , m_workingPreset(workingPreset)
    , m_context(std::make_shared<UserPresetContext>())
    , m_liveSyncer(new LiveSyncer(workingPreset, device, this))
    , m_masterGainTimer(new QTimer(this))
{
    updateBufferFromDeviceData();
    setLinkState(PresetListLink, InSync);
    updateContextMini();
    m_workingPreset->setContext(m_context);

    m_masterGainTimer->setSingleShot(true);
    m_masterGainTimer->setInterval(masterGainIntervalMs);
    connect(m_masterGainTimer, &QTimer::timeout, this, &SyncManagerAmp::sendMasterGainNow);
    connect(
        m_liveSyncer, &LiveSyncer::syncStateChanged, this, &SyncManagerAmp::updatePresetSyncState);
    connect(m_device,
            &Lzk::Device::deviceDataChanged,
            this,
            &SyncManagerAmp::updateBufferFromDeviceData);
    if (m_presetListSyncer) {
        connect(m_presetListSyncer,
                &Lzk::PresetListSyncer::retrievedPresetList,
                this,
                &SyncManagerAmp::updatePresetIndex);
        connect(m_presetListSyncer,
                &Lzk::PresetListSyncer::activePresetChanged,
                this,
                &SyncManagerAmp::notifyCurrentPresetChange);
        connect(m_presetListSyncer,
                &Lzk::PresetListSyncer::presetListRetrievalFailed,
                this,
                [this] { setLinkState(PresetListLink, OutOfSync); });
    }
}

SyncManagerAmp::~SyncManagerAmp() = default;

bool SyncManagerAmp::matchesDtiStatic(Lzk::DeviceTypeId dti)
{
    return DeviceConfigHelper::developerPresetIdByDeviceId(dti) == Lzk::PresetTypeId{6500};
}

const Lzk::PresetDescription *SyncManagerAmp::userPresetDescription() const
{
    return m_workingPreset->presetDescription();
}

QList<AbstractSyncManager::LinkCategory> SyncManagerAmp::supportedCategories() const
{
    return {PulserLink,
            PresetListLink,
            DeviceDataLink,
            PresetLink,
            MonitoringLink,
            CusConListLink,
            CusConDefinitionLink,
            CusConValuesLink};
}

QByteArray SyncManagerAmp::masterGainRecord(int binaryGain, bool mute)
{
    const auto gain = quint16(qint16(binaryGain));
    QByteArray record(6, '\0');
    record[0] = char(masterGainRecordType);
    record[1] = char(record.size());
    record[2] = char(gain & 0xFF);
    record[3] = char(gain >> 8);
    record[4] = char(mute ? 1 : 0);
    return record;
}

QByteArray SyncManagerAmp::userInputRecord(Lzk::UserInputType input)
{
    QByteArray record(4, '\0');
    record[0] = char(userInputRecordType);
    record[1] = char(record.size());
    record[2] = char(input);
    return record;
}

void SyncManagerAmp::updateBufferFromDeviceData()
{
    if (!m_masterGainTimer->isActive() && !m_masterGainRequest) {
        const GainAndMute reported = gainAndMuteForDevice(m_device, userPresetDescription());
        // NaN never equals, so a NaN on either side counts as a change.
        const bool gainChanged = !(reported.gainDb == m_masterGainDb);
        if (gainChanged || reported.mute != m_masterMute) {
            m_masterGainDb = reported.gainDb;
            m_masterMute = reported.mute;
            emit masterGainChanged(m_masterGainDb, m_masterMute);
        }
    }
    if (!m_userInputRequest) {
        const Lzk::UserInputType input = activeInputIdForDevice(m_device);
        if (input != m_userInput) {
            m_userInput = input;
            emit userInputChanged(m_userInput);
        }
    }
    updateContextMini();
    maybeSetDevDataLinkStateInSync();
}

void SyncManagerAmp::updatePresetIndex()
{
    setLinkState(PresetListLink, InSync);
}

void SyncManagerAmp::updateContextMini()
{
    if (!matchesUnderlyingDevice()) {
        m_liveSyncer->setActive(false);
        stopConnection();
    }
    m_context->setDeviceSpecMini(Lzk::deviceSpecMini(m_device));
}

void SyncManagerAmp::submitMasterGainMute(double gainDb, bool mute)
{
    m_masterGainDb = gainDb;
    m_masterMute = mute;
    // A pending send takes the newest values.
    if (m_masterGainTimer->isActive())
        return;
    setLinkState(DeviceDataLink, Syncing);
    m_masterGainTimer->start();
}

void SyncManagerAmp::sendMasterGainNow()
{
    dropRequest(m_masterGainRequest);
    int binaryGain = 0;
    if (const Lzk::PresetDescription *description = userPresetDescription()) {
        if (const Lzk::TreeItemDescription *gain
            = description->itemDescriptionByXmlTag(QStringLiteral("gain")))
            binaryGain = gain->binaryValueFromVariant(m_masterGainDb);
    }
    Lzk::SubmitDeviceDataRequest *request = m_device->submitDeviceDataExtension(
        masterGainRecord(binaryGain, m_masterMute), allComponents);
    m_masterGainRequest = request;
    setLinkState(DeviceDataLink, Syncing);
    connect(request, &Lzk::AbstractRequest::finished, this, [this] {
        m_masterGainRequest.clear();
        maybeSetDevDataLinkStateInSync();
        emit masterGainChanged(m_masterGainDb, m_masterMute);
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                m_masterGainRequest.clear();
                emit syncFailed(SyncFail::MasterGainFailed, reason);
                setLinkState(DeviceDataLink, OutOfSync);
            });
}

Lzk::AbstractRequest *SyncManagerAmp::submitUserInput(const UserInputChoice &input)
{
    const auto *type = std::get_if<Lzk::UserInputType>(&input);
    if (!type) {
        // Input selection with a preset type belongs to speakers; nothing to send here.
        qCWarning(lcDomainSync) << "Ignoring an input selection with preset type for"
                                << m_device->name();
        return nullptr;
    }
    m_userInput = *type;
    dropRequest(m_userInputRequest);
    Lzk::SubmitDeviceDataRequest *request
        = m_device->submitDeviceDataExtension(userInputRecord(m_userInput), allComponents);
    m_userInputRequest = request;
    setLinkState(DeviceDataLink, Syncing);
    connect(request, &Lzk::AbstractRequest::finished, this, [this] {
        m_userInputRequest.clear();
        maybeSetDevDataLinkStateInSync();
        emit userInputChanged(m_userInput);
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                m_userInputRequest.clear();
                emit syncFailed(SyncFail::UserInputFailed, reason);
                setLinkState(DeviceDataLink, OutOfSync);
            });
    return request;
}

void SyncManagerAmp::submitName(const QString &name)
{
    Lzk::DeviceData data = m_device->deviceData();
    data.setName(name);
    dropRequest(m_nameRequest);
    Lzk::SubmitDeviceDataRequest *request = m_device->submitDeviceData(data, allComponents);
    m_nameRequest = request;
    setLinkState(DeviceDataLink, Syncing);
    connect(request, &Lzk::AbstractRequest::finished, this, [this] {
        m_nameRequest.clear();
        maybeSetDevDataLinkStateInSync();
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                m_nameRequest.clear();
                emit syncFailed(SyncFail::NameFailed, reason);
                setLinkState(DeviceDataLink, OutOfSync);
            });
}

void SyncManagerAmp::maybeSetDevDataLinkStateInSync()
{
    if (currentLinkStateForCategory(DeviceDataLink) == OutOfSync)
        return;
    if (isRunning(m_nameRequest) || isRunning(m_userInputRequest) || isRunning(m_masterGainRequest)
        || isRunning(m_deviceDataRequest))
        return;
    if (m_masterGainTimer->isActive())
        return;
    setLinkState(DeviceDataLink, InSync);
}

void SyncManagerAmp::resyncDeviceData()
{
    setLinkState(DeviceDataLink, Syncing);
    auto *direct = qobject_cast<Lzk::DirectlyConnectedDevice *>(m_device);
    if (!direct) {
        qCDebug(lcDomainSync) << "Omitting device data reload for" << m_device->name();
        updateBufferFromDeviceData();
        return;
    }
    dropRequest(m_deviceDataRequest);
    Lzk::RetrieveDeviceDataRequest *request = direct->reloadDeviceData();
    m_deviceDataRequest = request;
    connect(request, &Lzk::AbstractRequest::finished, this, [this] {
        m_deviceDataRequest.clear();
        maybeSetDevDataLinkStateInSync();
    });
    connect(request, &Lzk::AbstractRequest::failed, this, [this] {
        m_deviceDataRequest.clear();
        setLinkState(DeviceDataLink, OutOfSync);
    });
}

void SyncManagerAmp::resyncPresetList()
{
    dropRequest(m_presetListRequest);
    setLinkState(PresetListLink, Syncing);
    m_presetListRequest = m_presetListSyncer->resyncPresetList();
}

Lzk::AbstractRequest *SyncManagerAmp::startPresetSubmission(std::unique_ptr<Lzk::DPreset> preset)
{
    setLinkState(PresetListLink, Syncing);
    auto *request = new SubmitUserPresetRequest(std::move(preset), m_presetListSyncer);
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this, request](Lzk::AbstractRequest::FailureReason reason) {
                if (request->stage() == 1) {
                    qCDebug(lcDomainSync) << "Failed uploading new preset to"
                                          << m_device->technicalName() << ":" << int(reason);
                    emit syncFailed(SyncFail::UploadImportedPresetFailed, reason);
                } else {
                    qCDebug(lcDomainSync) << "Failed obtaining base preset from"
                                          << m_device->technicalName() << ":" << int(reason);
                    emit syncFailed(SyncFail::ObtainBasePresetFailed, reason);
                    resyncPresetList();
                }
            });
    prRegisterRequest(request, 1.0);
    return request;
}

Lzk::AbstractRequest *SyncManagerAmp::submitNewPreset(std::unique_ptr<Lzk::DPreset> preset)
{
    return startPresetSubmission(std::move(preset));
}

void SyncManagerAmp::submitNewPresetAndRecall(std::unique_ptr<Lzk::DPreset> preset)
{
    auto *request
        = static_cast<SubmitUserPresetRequest *>(startPresetSubmission(std::move(preset)));
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request] {
        Lzk::SimpleCommandRequest *recall
            = m_presetListSyncer->recallPresetByIdx(request->presetIndex(), {});
        setLinkState(PresetLink, Syncing);
        connect(recall,
                &Lzk::AbstractRequest::failed,
                this,
                [this](Lzk::AbstractRequest::FailureReason reason) {
                    emit syncFailed(SyncFail::RecallNewPresetFailed, reason);
                    setLinkState(PresetLink, OutOfSync);
                });
    });
}

Lzk::AbstractRequest *SyncManagerAmp::submitNewRawPreset(const QList<QByteArray> &parts, bool flag)
{
    setLinkState(PresetListLink, Syncing);
    Lzk::SubmitPresetRequest *request = m_presetListSyncer->submitNewRawPreset(parts, flag);
    prRegisterRequest(request, 1.0);
    return request;
}

Lzk::DeviceRequest *SyncManagerAmp::selectPresetInternal(const Lzk::PresetInfoList::Index &idx)
{
    setLinkState(PresetLink, Syncing);
    Lzk::SimpleCommandRequest *recall = m_presetListSyncer->recallPresetByIdx(idx, {});
    connect(recall,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                emit syncFailed(SyncFail::RecallPresetFailed, reason);
                setLinkState(PresetLink, OutOfSync);
            });
    return recall;
}

QString SyncManagerAmp::presetNamingSuggestion() const
{
    QString base = tr("Preset");
    if (currentLinkStateForCategory(PresetLink) == InSync)
        base = m_workingPreset->readValue(Lzk::TIAddr{"device", "base", "name"}).toString();
    return makeSafePresetName(tr("My %1").arg(base));
}

} // namespace Lzl
