#include "presetlistsynceramp2.h"

#include "device.h"
#include "presetlistrequest.h"
#include "presetuploadscheduler.h"
#include "simplecommandrequest.h"
#include "submitpresetrequest.h"

#include <base/device/devicedata.h>
#include <base/requests/simplesequentialrequest.h>

namespace Lzk {

namespace {
constexpr PresetTypeId xoverPresetTypeId{4000};

template <typename R> R *unlessEnded(R *request)
{
    return request->isFinished() ? nullptr : request;
}
} // namespace

PresetListSyncerAmp2::PresetListSyncerAmp2(Device *device, bool hasPowerAmpPresets)
    : PresetListSyncer(device)
    , m_hasPowerAmpPresets(hasPowerAmpPresets)
    , m_userScheduler(std::make_unique<PresetUploadSchedulerBank0>(this))
    , m_libraryScheduler(
          std::make_unique<PresetUploadSchedulerNonUser>([this] { return usedLibraryIdxs(); }))
{
    connect(this, &PresetListSyncer::retrievedPresetList, this, [this] {
        m_userScheduler->cleanUpScheduledIdxs();
    });
}

PresetListSyncerAmp2::~PresetListSyncerAmp2() = default;

QSet<PresetInfoList::Index> PresetListSyncerAmp2::usedLibraryIdxs() const
{
    return m_xoverPresetInfoList.usedPresetIdxs() + m_powerAmpPresetInfoList.usedPresetIdxs();
}

AbstractRequest *PresetListSyncerAmp2::resyncAllPresetLists()
{
    QList<AbstractRequest *> requests;
    if (AbstractRequest *xover = resyncXoverList())
        requests.append(xover);
    if (AbstractRequest *powerAmp = resyncPowerAmpList())
        requests.append(powerAmp);
    requests.append(resyncPresetList());
    return new SimpleSequentialRequest(requests);
}

PresetInfoList::Index PresetListSyncerAmp2::startupIdx(const DeviceData &data) const
{
    return {data.startupPreset(), true, 0};
}

PresetInfoList::Index PresetListSyncerAmp2::scheduleNewIdx(bool userPreset)
{
    if (userPreset)
        return m_userScheduler->scheduleNewIdx(true);
    return m_libraryScheduler->scheduleNewIdx(false);
}

void PresetListSyncerAmp2::registerEraseReq(SimpleCommandRequest *request,
                                            const Index &index,
                                            bool defer)
{
    // Erasing a library preset only concerns the crossover list.
    if (defer) {
        if (!index.up)
            setXlSyncState(OutOfSync);
        return;
    }
    if (index.up) {
        request->followUpRequest = resyncPresetList();
    } else if (m_autoSync) {
        request->followUpRequest = resyncXoverList();
    } else {
        setXlSyncState(OutOfSync);
        request->followUpRequest = nullptr;
    }
}

void PresetListSyncerAmp2::registerReorderReq(SimpleCommandRequest *request)
{
    request->followUpRequest = resyncPresetList();
}

void PresetListSyncerAmp2::registerSubmitReq(SubmitPresetRequest *request,
                                             PresetTypeId typeId,
                                             bool defer)
{
    const auto ended
        = [this, request, typeId, defer] { handlePresetUploaded(request, typeId, defer); };
    connect(request, &AbstractRequest::finished, this, ended);
    connect(request, &AbstractRequest::failed, this, ended);
}

void PresetListSyncerAmp2::notifyFlashReset()
{
    resyncPresetList();
    if (m_autoSync)
        resyncXoverList();
    else
        setXlSyncState(OutOfSync);
    emit activePresetChanged();
}

void PresetListSyncerAmp2::setNonGlobalListsAutoSync(bool on)
{
    if (on == m_autoSync)
        return;
    m_autoSync = on;
    if (!on)
        return;
    if (m_xlSyncState == OutOfSync)
        resyncXoverList();
    if (m_palSyncState == OutOfSync)
        resyncPowerAmpList();
}

RetrieveXoverPresetInfoListRequest *PresetListSyncerAmp2::resyncXoverList()
{
    auto *request = new RetrieveXoverPresetInfoListRequest(device());
    m_ongoingXoverReq = request;
    connect(request, &AbstractRequest::finished, this, [this, request] {
        m_xoverPresetInfoList = request->presetInfoList();
        m_brandMap = request->brandMap();
        m_libraryScheduler->cleanUpScheduledIdxs();
        if (m_ongoingXoverReq == request)
            setXlSyncState(InSync);
        emit retrievedXoverList();
    });
    connect(request, &AbstractRequest::failed, this, [this, request] {
        if (m_ongoingXoverReq == request)
            setXlSyncState(OutOfSync);
    });
    setXlSyncState(Syncing);
    request->send();
    return unlessEnded(request);
}

RetrievePowerAmpPresetInfoListRequest *PresetListSyncerAmp2::resyncPowerAmpList()
{
    if (!m_hasPowerAmpPresets)
        return nullptr;
    auto *request = new RetrievePowerAmpPresetInfoListRequest(device());
    m_ongoingPowerAmpReq = request;
    connect(request, &AbstractRequest::finished, this, [this, request] {
        m_powerAmpPresetInfoList = request->presetInfoList();
        m_libraryScheduler->cleanUpScheduledIdxs();
        if (m_ongoingPowerAmpReq == request)
            setPalSyncState(InSync);
        emit retrievedPowerAmpList();
    });
    connect(request, &AbstractRequest::failed, this, [this, request] {
        if (m_ongoingPowerAmpReq == request)
            setPalSyncState(OutOfSync);
    });
    setPalSyncState(Syncing);
    request->send();
    return unlessEnded(request);
}

void PresetListSyncerAmp2::setXlSyncState(State state)
{
    if (state == m_xlSyncState)
        return;
    m_xlSyncState = state;
    emit xoverListSyncStateChanged();
}

void PresetListSyncerAmp2::setPalSyncState(State state)
{
    if (state == m_palSyncState)
        return;
    m_palSyncState = state;
    emit powerAmpListSyncStateChanged();
}

void PresetListSyncerAmp2::ensureXoverListInSync(const OnDone &onDone, const OnFail &onFail)
{
    ensureListInSync(true, onDone, onFail);
}

void PresetListSyncerAmp2::ensurePowerAmpListInSync(const OnDone &onDone, const OnFail &onFail)
{
    if (!m_hasPowerAmpPresets) {
        // No reading could ever serve the caller.
        onFail(AbstractRequest::ErrorProcessing);
        return;
    }
    ensureListInSync(false, onDone, onFail);
}

void PresetListSyncerAmp2::ensureListInSync(bool xover, const OnDone &onDone, const OnFail &onFail)
{
    Q_ASSERT(onDone);
    if ((xover ? m_xlSyncState : m_palSyncState) == InSync) {
        onDone();
        return;
    }
    AbstractRequest *ongoing = xover ? static_cast<AbstractRequest *>(m_ongoingXoverReq.data())
                                     : m_ongoingPowerAmpReq.data();
    AbstractRequest *reading = ongoing && !ongoing->isFinished() ? ongoing
                               : xover ? static_cast<AbstractRequest *>(resyncXoverList())
                                       : resyncPowerAmpList();
    if (!reading) {
        // Ended while it was sent; its end has already been applied.
        if ((xover ? m_xlSyncState : m_palSyncState) == InSync)
            onDone();
        else
            onFail(AbstractRequest::ErrorProcessing);
        return;
    }
    // Runs after the apply handler, which was connected when the reading started: a newer
    // reading started meanwhile is waited for in turn.
    connect(reading, &AbstractRequest::finished, this, [this, xover, onDone, onFail] {
        ensureListInSync(xover, onDone, onFail);
    });
    connect(reading, &AbstractRequest::failed, this, [onFail](AbstractRequest::FailureReason r) {
        onFail(r);
    });
}

RetrieveXoverPresetInfoListRequest *PresetListSyncerAmp2::notifyXoverListChangeOnDevice()
{
    if (m_autoSync)
        return resyncXoverList();
    setXlSyncState(OutOfSync);
    return nullptr;
}

RetrievePowerAmpPresetInfoListRequest *PresetListSyncerAmp2::notifyPowerAmpListChangeOnDevice()
{
    if (m_autoSync)
        return resyncPowerAmpList();
    setPalSyncState(OutOfSync);
    return nullptr;
}

void PresetListSyncerAmp2::handlePresetUploaded(SubmitPresetRequest *request,
                                                PresetTypeId typeId,
                                                bool defer)
{
    const Index index = request->index();
    if (index.up) {
        m_userScheduler->notifySubmissionFinished(index);
        if (!defer)
            readWhenOnline(PresetListRead, [this] { return resyncPresetList(); });
        return;
    }
    m_libraryScheduler->notifySubmissionFinished(index);
    const bool xover = typeId == xoverPresetTypeId;
    const auto setState = [this, xover](State state) {
        if (xover)
            setXlSyncState(state);
        else
            setPalSyncState(state);
    };
    if (defer) {
        setState(m_autoSync ? Syncing : OutOfSync);
        return;
    }
    if (!m_autoSync) {
        setState(OutOfSync);
        return;
    }
    // A device gone in the middle of the submission: the list waits for it out of sync.
    if (!isOnline())
        setState(OutOfSync);
    if (xover)
        readWhenOnline(XoverListRead, [this] { return resyncXoverList(); });
    else
        readWhenOnline(PowerAmpListRead, [this] { return resyncPowerAmpList(); });
}

} // namespace Lzk
