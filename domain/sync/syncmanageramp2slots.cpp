// Storing presets into the slots of an Amp2 device, recalling them and deleting crossovers.

#include "syncmanageramp2.h"

#include <base/devices/device.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/presetuploadscheduler.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <domain/core/logging.h>
#include <domain/presetcontexts/globalpresetcontext.h>

namespace Lzl {

namespace {

const Lzk::TIAddr nameAddr{"device", "name"};

} // namespace

Lzk::AbstractRequest *SyncManagerAmp2::submitCurrentAsNewPreset(const QString &name)
{
    const QVariant oldName = m_preset->readValue(nameAddr);
    const bool liveWasOn = m_liveSyncer->state() != LiveSyncer::Inactive;
    const LinkState oldListState = currentLinkStateForCategory(PresetListLink);
    notifyPresetSyncBegin();
    setLinkState(PresetListLink, Syncing);
    m_preset->writeValue(nameAddr, name, false);
    Lzk::SubmitPresetRequest *request = nullptr;
    try {
        request = m_syncer->submitNewPreset(*m_preset, true, false);
    } catch (const Lzk::SchedulePresetIdxFailed &) {
        // No free slot: nothing was sent, so put everything back before the caller hears of it.
        m_preset->writeValue(nameAddr, oldName, false);
        m_presetSyncOngoing = false;
        if (liveWasOn)
            m_liveSyncer->setActive(true);
        updatePresetSyncState();
        setLinkState(PresetListLink, oldListState);
        throw;
    }
    m_recallAfterSubmit = true;
    attachSilentRecall(request);
    prRegisterRequest(request, 1.0);
    return request;
}

void SyncManagerAmp2::overwriteCurrentPreset()
{
    const std::optional<Lzk::PresetInfoList::Index> active = m_syncer->activeIdx();
    if (!active) {
        qCDebug(lcDomainSync) << "No active preset known on" << device()->technicalName()
                              << "; not overwriting";
        return;
    }
    notifyPresetSyncBegin();
    Lzk::SubmitPresetRequest *request = m_syncer->submitPresetToIdx(*m_preset, *active, false);
    m_recallAfterSubmit = true;
    attachSilentRecall(request);
}

void SyncManagerAmp2::connectToSilentRecall(Lzk::SubmitPresetRequest *request)
{
    m_recallAfterSubmit = true;
    attachSilentRecall(request);
}

void SyncManagerAmp2::attachSilentRecall(Lzk::SubmitPresetRequest *request)
{
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request] {
        // Cleared when the active preset changed meanwhile: the read that started settles it.
        if (!m_recallAfterSubmit)
            return;
        Lzk::SimpleCommandRequest *recall
            = m_syncer->recallPresetByIdx(request->index(), Lzk::PresetRecallFlag::Silent);
        Lzk::AbstractRequest *stateRead = recall->followUpRequest.data();
        m_activePresetStateRequest = stateRead;
        if (!stateRead) {
            clearFlags();
            updatePresetSyncState();
            return;
        }
        connect(
            stateRead, &Lzk::AbstractRequest::finished, this, [this] { notifyPresetSyncFinish(); });
        connect(stateRead, &Lzk::AbstractRequest::failed, this, [this] {
            clearFlags();
            updatePresetSyncState();
        });
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this](Lzk::AbstractRequest::FailureReason reason) {
                qCDebug(lcDomainSync) << "Failed uploading preset to" << device()->technicalName()
                                      << ":" << int(reason);
                clearFlags();
                updatePresetSyncState();
            });
}

Lzk::AbstractRequest *SyncManagerAmp2::submitNewPreset(std::unique_ptr<Lzk::DPreset> preset)
{
    const LinkState oldListState = currentLinkStateForCategory(PresetListLink);
    setLinkState(PresetListLink, Syncing);
    preset->setContext(m_presetContext);
    try {
        Lzk::AbstractRequest *request = m_syncer->submitNewPreset(*preset, true, false);
        prRegisterRequest(request, 1.0);
        return request;
    } catch (const Lzk::SchedulePresetIdxFailed &) {
        setLinkState(PresetListLink, oldListState);
        throw;
    }
}

void SyncManagerAmp2::submitNewPresetAndRecall(std::unique_ptr<Lzk::DPreset> preset)
{
    auto *request = static_cast<Lzk::SubmitPresetRequest *>(submitNewPreset(std::move(preset)));
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request] {
        Lzk::SimpleCommandRequest *recall = m_syncer->recallPresetByIdx(request->index(), {});
        setLinkState(PresetLink, Syncing);
        connect(recall, &Lzk::AbstractRequest::failed, this, [this] {
            setLinkState(PresetLink, OutOfSync);
        });
    });
}

Lzk::AbstractRequest *SyncManagerAmp2::submitNewRawPreset(const QList<QByteArray> &images,
                                                          bool user)
{
    const LinkCategory cat = user ? PresetListLink : XoverPresetInfoLink;
    const LinkState oldState = currentLinkStateForCategory(cat);
    setLinkState(cat, Syncing);
    try {
        Lzk::AbstractRequest *request = m_syncer->submitNewRawPreset(images, user);
        prRegisterRequest(request, 1.0);
        return request;
    } catch (const Lzk::SchedulePresetIdxFailed &) {
        setLinkState(cat, oldState);
        throw;
    }
}

Lzk::DeviceRequest *SyncManagerAmp2::selectPresetInternal(const Lzk::PresetInfoList::Index &idx)
{
    setLinkState(PresetLink, Syncing);
    Lzk::SimpleCommandRequest *recall = m_syncer->recallPresetByIdx(idx, {});
    connect(recall, &Lzk::AbstractRequest::failed, this, [this] {
        setLinkState(PresetLink, OutOfSync);
    });
    return recall;
}

void SyncManagerAmp2::deleteXovers(const QList<Lzk::PresetInfoList::Index> &indexes,
                                   std::function<void()> onDone,
                                   std::function<void()> onFail)
{
    if (indexes.isEmpty()) {
        // Nothing to erase: the list is as it was.
        updateXoverListSyncState();
        onDone();
        return;
    }
    setLinkState(XoverPresetInfoLink, Syncing);
    for (const Lzk::PresetInfoList::Index &idx : indexes) {
        Lzk::AbstractRequest *erase = m_syncer->erasePresetByIdx(idx, true, 255);
        m_pendingXoverErasures.append(erase);
        connect(erase, &Lzk::AbstractRequest::finished, this, [this, erase, onDone, onFail] {
            if (!m_pendingXoverErasures.removeOne(erase))
                return;
            if (!m_pendingXoverErasures.isEmpty())
                return;
            Lzk::AbstractRequest *reread = m_syncer->resyncXoverList();
            if (!reread) {
                // Already ended while being sent; the syncer's list state tells how.
                if (m_syncer->xlSyncState() == Lzk::PresetListSyncerAmp2::InSync)
                    onDone();
                else
                    onFail();
                return;
            }
            connect(reread, &Lzk::AbstractRequest::finished, this, [onDone] { onDone(); });
            connect(reread, &Lzk::AbstractRequest::failed, this, [onFail] { onFail(); });
        });
        connect(erase,
                &Lzk::AbstractRequest::failed,
                this,
                [this, erase, idx, onFail](Lzk::AbstractRequest::FailureReason reason) {
                    qCDebug(lcDomainSync)
                        << "Erasing xover preset" << idx
                        << "failed:" << Lzk::AbstractRequest::reasonToString(reason);
                    m_pendingXoverErasures.removeOne(erase);
                    abortErasures();
                    setLinkState(XoverPresetInfoLink, OutOfSync);
                    onFail();
                });
    }
}

void SyncManagerAmp2::abortErasures()
{
    const QList<QPointer<Lzk::AbstractRequest>> others = std::exchange(m_pendingXoverErasures, {});
    for (const QPointer<Lzk::AbstractRequest> &other : others) {
        if (!other)
            continue;
        disconnect(other.data(), nullptr, this, nullptr);
        other->abort();
    }
}

void SyncManagerAmp2::registerExternalSyncRequest(Lzk::AbstractRequest *request, double weight)
{
    prRegisterRequest(request, weight);
}

} // namespace Lzl
