#pragma once

#include "infolistrequests.h"
#include "presetlistsyncer.h"

#include <base/presetlists/poweramppresetinfolist.h>
#include <base/presetlists/xoverpresetinfolist.h>

#include <functional>
#include <memory>

namespace Lzk {

class PresetUploadSchedulerBank0;
class PresetUploadSchedulerNonUser;

// The syncer of Amp2 devices. Beside the user preset list it keeps the device's crossover
// preset info list and, where the device has one, its power-amp preset info list, each with a
// sync state; new library presets go to any free bank.
class PresetListSyncerAmp2 final : public PresetListSyncer
{
    Q_OBJECT
public:
    enum State { InSync = 0, Syncing = 1, OutOfSync = 2 };
    Q_ENUM(State)

    using OnDone = std::function<void()>;
    using OnFail = std::function<void(AbstractRequest::FailureReason)>;

    PresetListSyncerAmp2(Device *device, bool hasPowerAmpPresets);
    ~PresetListSyncerAmp2() override;

    AbstractRequest *resyncAllPresetLists() override;
    Index startupIdx(const DeviceData &data) const override;
    Index scheduleNewIdx(bool userPreset) override;
    void registerEraseReq(SimpleCommandRequest *request, const Index &index, bool defer) override;
    void registerReorderReq(SimpleCommandRequest *request) override;
    void registerSubmitReq(SubmitPresetRequest *request, PresetTypeId typeId, bool defer) override;
    void notifyFlashReset() override;

    // With auto sync on, the library lists are read again whenever they may have changed.
    void setNonGlobalListsAutoSync(bool on);
    bool nonGlobalListsAutoSync() const { return m_autoSync; }
    // Null when no reading started, or when the request already ended while being sent.
    RetrieveXoverPresetInfoListRequest *resyncXoverList();
    RetrievePowerAmpPresetInfoListRequest *resyncPowerAmpList();
    void setXlSyncState(State state);
    void setPalSyncState(State state);
    State xlSyncState() const { return m_xlSyncState; }
    State palSyncState() const { return m_palSyncState; }
    bool hasPowerAmpPresets() const { return m_hasPowerAmpPresets; }
    const XoverPresetInfoList &xoverPresetInfoList() const { return m_xoverPresetInfoList; }
    const PowerAmpPresetInfoList &powerAmpPresetInfoList() const
    {
        return m_powerAmpPresetInfoList;
    }
    const BrandMap &brandMap() const { return m_brandMap; }

    // onDone once the list is in sync (at once when it is), or onFail with the reason of the
    // reading that failed. A device without power-amp presets gets onFail(ErrorProcessing).
    void ensureXoverListInSync(const OnDone &onDone, const OnFail &onFail);
    void ensurePowerAmpListInSync(const OnDone &onDone, const OnFail &onFail);

    // The list may have changed on the device: read again (auto sync) or mark it out of sync.
    RetrieveXoverPresetInfoListRequest *notifyXoverListChangeOnDevice();
    RetrievePowerAmpPresetInfoListRequest *notifyPowerAmpListChangeOnDevice();

    void handlePresetUploaded(SubmitPresetRequest *request, PresetTypeId typeId, bool defer);

signals:
    void xoverListSyncStateChanged();
    void powerAmpListSyncStateChanged();
    void retrievedXoverList();
    void retrievedPowerAmpList();

private:
    QSet<Index> usedLibraryIdxs() const;
    void ensureListInSync(bool xover, const OnDone &onDone, const OnFail &onFail);

    XoverPresetInfoList m_xoverPresetInfoList;
    PowerAmpPresetInfoList m_powerAmpPresetInfoList;
    BrandMap m_brandMap;
    QPointer<RetrieveXoverPresetInfoListRequest> m_ongoingXoverReq;
    QPointer<RetrievePowerAmpPresetInfoListRequest> m_ongoingPowerAmpReq;
    bool m_hasPowerAmpPresets = false;
    bool m_autoSync = false;
    State m_xlSyncState = OutOfSync;
    State m_palSyncState = OutOfSync;
    std::unique_ptr<PresetUploadSchedulerBank0> m_userScheduler;
    std::unique_ptr<PresetUploadSchedulerNonUser> m_libraryScheduler;
};

} // namespace Lzk
