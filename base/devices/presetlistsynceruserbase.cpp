#include "presetlistsynceruserbase.h"

#include "activepresetidrequest.h"
#include "device.h"
#include "presetlistrequest.h"
#include "presetuploadscheduler.h"
#include "simplecommandrequest.h"
#include "submitpresetrequest.h"

#include <base/device/devicedata.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

PresetListSyncerUserBase::PresetListSyncerUserBase(Device *device)
    : PresetListSyncer(device)
    , m_scheduler(std::make_unique<PresetUploadSchedulerBank0>(this))
{
    connect(this, &PresetListSyncer::retrievedPresetList, this, [this] {
        m_scheduler->cleanUpScheduledIdxs();
    });
}

PresetListSyncerUserBase::~PresetListSyncerUserBase() = default;

PresetInfoList::Index PresetListSyncerUserBase::startupIdx(const DeviceData &data) const
{
    return {data.startupPreset(), false, 0};
}

PresetInfoList::Index PresetListSyncerUserBase::scheduleNewIdx(bool userPreset)
{
    return m_scheduler->scheduleNewIdx(userPreset);
}

void PresetListSyncerUserBase::registerEraseReq(SimpleCommandRequest *request,
                                                const Index &,
                                                bool defer)
{
    if (!defer)
        request->followUpRequest = resyncPresetList();
}

void PresetListSyncerUserBase::registerReorderReq(SimpleCommandRequest *request)
{
    request->followUpRequest = resyncPresetList();
}

void PresetListSyncerUserBase::registerSubmitReq(SubmitPresetRequest *request,
                                                 PresetTypeId,
                                                 bool defer)
{
    const auto ended = [this, request, defer] { handlePresetUploaded(request, defer); };
    connect(request, &AbstractRequest::finished, this, ended);
    connect(request, &AbstractRequest::failed, this, ended);
}

void PresetListSyncerUserBase::notifyFlashReset()
{
    resyncPresetList();
    emit activePresetChanged();
}

SimpleCommandRequest *PresetListSyncerUserBase::returnToEncoderSetting()
{
    auto *request = new SimpleCommandRequest(device(), [](const AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->returnToEncoderSettingCmd()};
    });
    request->send();
    request->followUpRequest = resyncActivePresetState();
    emit activePresetChanged();
    return request;
}

void PresetListSyncerUserBase::handlePresetUploaded(SubmitPresetRequest *request, bool defer)
{
    m_scheduler->notifySubmissionFinished(request->index());
    if (!defer)
        readWhenOnline(PresetListRead, [this] { return resyncPresetList(); });
}

} // namespace Lzk
