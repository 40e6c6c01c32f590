#pragma once

#include "presetlistsyncer.h"

#include <memory>

namespace Lzk {

class PresetUploadSchedulerBank0;

// The syncer of every device without library lists: one preset list, new presets in bank 0.
class PresetListSyncerUserBase final : public PresetListSyncer
{
    Q_OBJECT
public:
    explicit PresetListSyncerUserBase(Device *device);
    ~PresetListSyncerUserBase() override;

    Index startupIdx(const DeviceData &data) const override;
    Index scheduleNewIdx(bool userPreset) override;
    void registerEraseReq(SimpleCommandRequest *request, const Index &index, bool defer) override;
    void registerReorderReq(SimpleCommandRequest *request) override;
    void registerSubmitReq(SubmitPresetRequest *request, PresetTypeId typeId, bool defer) override;
    void notifyFlashReset() override;

    // Back to the preset chosen with the encoder on the device's front panel.
    SimpleCommandRequest *returnToEncoderSetting();
    void handlePresetUploaded(SubmitPresetRequest *request, bool defer);

private:
    std::unique_ptr<PresetUploadSchedulerBank0> m_scheduler;
};

} // namespace Lzk
