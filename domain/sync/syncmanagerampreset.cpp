// The preset side of SyncManagerAmp: reading the live and base preset, uploads and the silent
// recall after them.
#include "syncmanageramp.h"

#include <base/device/idtables.h>
#include <base/devices/device.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemerror.h>
#include <domain/core/logging.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

namespace Lzl {

namespace {
// Reads the first component's entry of an index, or the running preset.
constexpr quint8 livePresetComponent = 254;

const Lzk::TIAddr &nameAddr()
{
    static const Lzk::TIAddr addr{"device", "name"};
    return addr;
}

const Lzk::TIAddr &baseNameAddr()
{
    static const Lzk::TIAddr addr{"device", "base", "name"};
    return addr;
}
} // namespace

void SyncManagerAmp::updatePresetSyncState()
{
    LinkState state = OutOfSync;
    if (m_presetSyncInProgress)
        state = Syncing;
    else if (m_liveSyncer->state() == LiveSyncer::Pending)
        state = Syncing;
    else if (m_liveSyncer->state() == LiveSyncer::Idle)
        state = InSync;
    setLinkState(PresetLink, state);
}

void SyncManagerAmp::notifyPresetSyncBegin()
{
    if (m_presetSyncInProgress)
        return;
    m_presetSyncInProgress = true;
    m_liveSyncer->setActive(false);
    updatePresetSyncState();
    emit presetSyncStarted();
}

void SyncManagerAmp::notifyPresetSyncFinish()
{
    m_presetSyncInProgress = false;
    m_liveSyncer->setActive(true);
    // Switching on an already active syncer changes no state; show the end anyway.
    updatePresetSyncState();
}

void SyncManagerAmp::notifyPresetSyncFail()
{
    m_presetSyncInProgress = false;
    updatePresetSyncState();
}

void SyncManagerAmp::notifyCurrentPresetChange()
{
    m_recallAfterUpload = false;
    if (interestCount(PresetLink) <= 0) {
        m_liveSyncer->setActive(false);
        updatePresetSyncState();
        return;
    }
    Lzk::AbstractRequest *stateRead = m_presetListSyncer->ongoingActivePresetStateReq();
    if (!stateRead || stateRead->isFinished()) {
        resyncPreset([] {}, [] {}, false);
        return;
    }
    notifyPresetSyncBegin();
    connect(stateRead,
            &Lzk::AbstractRequest::finished,
            this,
            &SyncManagerAmp::notifyCurrentPresetChange);
    connect(stateRead, &Lzk::AbstractRequest::failed, this, &SyncManagerAmp::notifyPresetSyncFail);
}

void SyncManagerAmp::resyncPreset(Callback onSuccess, Callback onFailure, bool)
{
    notifyPresetSyncBegin();
    Lzk::RetrievePresetRequest *read
        = m_presetListSyncer->retrieveActivePreset(livePresetComponent);
    const std::optional<Lzk::PresetInfoList::Index> capturedIdx = m_presetListSyncer->baseIdx();
    const bool capturedDirty = m_presetListSyncer->isDirty();
    const Token placeholder = prRegisterPlaceholder(1.0);

    if (!capturedIdx) {
        qCCritical(lcDomainSync) << "Broken state: No active base preset set";
        presetReadFailed(placeholder, onFailure);
        return;
    }
    if (capturedIdx->up) {
        qCWarning(lcDomainSync) << "Broken state: active base preset points to a user preset";
        presetReadFailed(placeholder, onFailure);
        return;
    }
    connect(read,
            &Lzk::AbstractRequest::finished,
            this,
            [this, read, capturedIdx, capturedDirty, placeholder, onSuccess, onFailure] {
                onLivePresetRead(
                    read, capturedIdx, capturedDirty, placeholder, onSuccess, onFailure);
            });
    connect(read, &Lzk::AbstractRequest::failed, this, [this, placeholder, onFailure] {
        presetReadFailed(placeholder, onFailure);
    });
    prRegisterRequest(read, 1.0);
}

void SyncManagerAmp::onLivePresetRead(Lzk::RetrievePresetRequest *read,
                                      const std::optional<Lzk::PresetInfoList::Index> &capturedIdx,
                                      bool capturedDirty,
                                      Token placeholder,
                                      const Callback &onSuccess,
                                      const Callback &onFailure)
{
    const std::optional<Lzk::PresetInfoList::Index> nowIdx = m_presetListSyncer->baseIdx();
    if (nowIdx != capturedIdx) {
        qCWarning(lcDomainSync).noquote()
            << "Active preset state has changed during synchronisation process:"
            << describeState(capturedIdx, capturedDirty) << "->"
            << describeState(nowIdx, m_presetListSyncer->isDirty())
            << ". Considering synchronization failed!";
        presetReadFailed(placeholder, onFailure);
        return;
    }
    qCDebug(lcDomainSync) << "Getting base preset" << *capturedIdx << "...";
    // The live preset has to outlive its own read; the second read's handler carries it.
    std::shared_ptr<Lzk::DPreset> live(read->takePresetUP());
    Lzk::RetrievePresetRequest *baseRead
        = m_presetListSyncer->retrievePresetByIdx(*capturedIdx, livePresetComponent);
    connect(baseRead,
            &Lzk::AbstractRequest::finished,
            this,
            [this, baseRead, live, onSuccess, onFailure] {
                onBasePresetRead(baseRead, live.get(), onSuccess, onFailure);
            });
    connect(baseRead, &Lzk::AbstractRequest::failed, this, [this, onFailure] {
        endPresetSyncWithFailure();
        onFailure();
    });
    prFillPlaceholder(placeholder, baseRead);
}

void SyncManagerAmp::onBasePresetRead(Lzk::RetrievePresetRequest *read,
                                      const Lzk::DPreset *livePreset,
                                      const Callback &onSuccess,
                                      const Callback &onFailure)
{
    std::unique_ptr<Lzk::DPreset> base = read->takePresetUP();
    if (!base || !livePreset) {
        qCWarning(lcDomainSync) << "Preset read from the device holds no preset";
        endPresetSyncWithFailure();
        onFailure();
        return;
    }
    if (base->presetTypeId() != Lzk::PresetTypes::Zpr) {
        qCWarning(lcDomainSync) << "Base Preset has unrecognised PTI"
                                << Lzk::toInt(base->presetTypeId());
        endPresetSyncWithFailure();
        onFailure();
        return;
    }
    const Lzk::PresetInfoList::Index baseIdx
        = m_presetListSyncer->baseIdx().value_or(Lzk::PresetInfoList::ActiveIndex);
    try {
        updateBasePreset(std::move(base), livePreset, baseIdx);
    } catch (const Lzk::ChildNotFoundError &e) {
        qCWarning(lcDomainSync).noquote() << "Updating base preset failed:" << e.message();
        endPresetSyncWithFailure();
        onFailure();
        return;
    } catch (const Pup::UserPresetError &e) {
        qCWarning(lcDomainSync).noquote() << "Preparing user preset failed:" << e.message();
        endPresetSyncWithFailure();
        onFailure();
        return;
    }
    notifyPresetSyncFinish();
    onSuccess();
}

void SyncManagerAmp::presetReadFailed(Token placeholder, const Callback &onFailure)
{
    endPresetSyncWithFailure();
    prCancelPlaceholder(placeholder);
    onFailure();
}

void SyncManagerAmp::endPresetSyncWithFailure()
{
    m_presetSyncInProgress = false;
    updatePresetSyncState();
}

void SyncManagerAmp::updateBasePreset(std::unique_ptr<Lzk::DPreset> basePreset,
                                      const Lzk::DPreset *livePreset,
                                      const Lzk::PresetInfoList::Index &baseIdx)
{
    m_liveSyncer->abortAllPendingCmds();
    qCDebug(lcDomainSync) << "Updating from live preset, pti="
                          << Lzk::toInt(livePreset->presetTypeId()) << "...";
    if (livePreset->presetTypeId() == Lzk::PresetTypes::Zpr) {
        std::unique_ptr<Lzk::DPreset> clone = m_workingPreset->clone();
        if (baseIdx.up || baseIdx == Lzk::PresetInfoList::ActiveIndex) {
            qCWarning(lcDomainSync) << "Illegal base preset:" << baseIdx;
        } else {
            Pup::setPresetReference(
                clone.get(), basePreset->readValue(nameAddr()).toString(), baseIdx.idx);
        }
        Pup::adaptStructureToBasePreset(clone.get(), basePreset.get());
        Pup::restoreDefaultValues(clone.get(), livePreset);
        m_workingPreset->copyStateFrom(*clone, true);
    } else if (livePreset->presetTypeId() == Lzk::PresetTypes::ZprUser) {
        m_workingPreset->copyStateFrom(*livePreset, true);
        m_workingPreset->writeValue(baseNameAddr(), basePreset->readValue(nameAddr()), false);
        const QString mismatch = Pup::verifyStructureCompatible(m_workingPreset, basePreset.get());
        if (!mismatch.isEmpty())
            throw Pup::UserPresetError(mismatch);
    } else {
        throw Pup::UserPresetError(QStringLiteral("Unsupported PTI for live preset"));
    }
    m_context->setBasePreset(std::move(basePreset));
}

void SyncManagerAmp::resyncPresetToDevice()
{
    notifyPresetSyncBegin();
    Lzk::SubmitPresetRequest *upload
        = m_presetListSyncer->submitActivePreset(*m_workingPreset, true, false);
    connect(upload, &Lzk::AbstractRequest::finished, this, &SyncManagerAmp::notifyPresetSyncFinish);
    connect(upload, &Lzk::AbstractRequest::failed, this, &SyncManagerAmp::notifyPresetSyncFail);
    prRegisterRequest(upload, 1.0);
}

void SyncManagerAmp::overwriteCurrentPreset()
{
    const std::optional<Lzk::PresetInfoList::Index> active = m_presetListSyncer->activeIdx();
    if (!active) {
        // Without a known slot an upload could overwrite the wrong preset.
        qCWarning(lcDomainSync) << "No active preset slot to overwrite on" << m_device->name();
        return;
    }
    notifyPresetSyncBegin();
    Lzk::SubmitPresetRequest *upload
        = m_presetListSyncer->submitPresetToIdx(*m_workingPreset, *active, false);
    m_recallAfterUpload = true;
    connectUploadEnd(upload);
}

Lzk::AbstractRequest *SyncManagerAmp::submitCurrentAsNewPreset(const QString &name)
{
    notifyPresetSyncBegin();
    setLinkState(PresetListLink, Syncing);
    m_workingPreset->writeValue(nameAddr(), name, false);
    Lzk::SubmitPresetRequest *upload = nullptr;
    try {
        upload = m_presetListSyncer->submitNewPreset(*m_workingPreset, true, false);
    } catch (const Lzk::Exception &e) {
        qCWarning(lcDomainSync).noquote()
            << "No free preset slot on" << m_device->name() << ":" << e.message();
        endPresetSyncWithFailure();
        m_liveSyncer->setActive(true);
        setLinkState(PresetListLink, InSync);
        return nullptr;
    }
    m_recallAfterUpload = true;
    connectUploadEnd(upload);
    prRegisterRequest(upload, 1.0);
    return upload;
}

void SyncManagerAmp::connectToSilentRecall(Lzk::SubmitPresetRequest *upload)
{
    m_recallAfterUpload = true;
    connectUploadEnd(upload);
}

void SyncManagerAmp::connectUploadEnd(Lzk::SubmitPresetRequest *upload)
{
    const Lzk::PresetInfoList::Index written = upload->index();
    connect(upload, &Lzk::AbstractRequest::finished, this, [this, written] {
        onUploadFinished(written);
    });
    connect(upload,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                qCDebug(lcDomainSync) << "Failed uploading preset to" << m_device->technicalName()
                                      << ":" << int(reason);
                endPresetSyncWithFailure();
            });
}

void SyncManagerAmp::onUploadFinished(const Lzk::PresetInfoList::Index &written)
{
    if (!m_recallAfterUpload)
        return;
    Lzk::SimpleCommandRequest *recall
        = m_presetListSyncer->recallPresetByIdx(written, Lzk::PresetRecallFlag::Silent);
    m_activePresetStateRequest = recall->followUpRequest.data();
    if (!m_activePresetStateRequest) {
        notifyPresetSyncFinish();
        return;
    }
    connect(m_activePresetStateRequest,
            &Lzk::AbstractRequest::finished,
            this,
            &SyncManagerAmp::notifyPresetSyncFinish);
    connect(m_activePresetStateRequest,
            &Lzk::AbstractRequest::failed,
            this,
            &SyncManagerAmp::endPresetSyncWithFailure);
}

void SyncManagerAmp::sendBrokenMsg()
{
    m_liveSyncer->sendBrokenMsg();
}

QString SyncManagerAmp::describeState(const std::optional<Lzk::PresetInfoList::Index> &idx,
                                      bool dirty)
{
    QString text;
    QDebug debug(&text);
    if (idx)
        debug << *idx;
    else
        debug << "none";
    debug << "dirty" << dirty;
    return text;
}

} // namespace Lzl
