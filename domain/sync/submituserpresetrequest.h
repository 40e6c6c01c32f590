#pragma once

#include <base/presetlists/presetinfolist.h>
#include <base/requests/sequentialrequest.h>

#include <memory>

namespace Lzk {
class DPreset;
class PresetListSyncer;
} // namespace Lzk

namespace Lzl {

// Stores a user preset on the device as a new preset. A user preset only makes sense together
// with its base preset, so when its context lacks that, the base preset is read from the device
// first and put into a fresh context of the user preset.
class SubmitUserPresetRequest final : public Lzk::SequentialRequest
{
    Q_OBJECT
public:
    SubmitUserPresetRequest(std::unique_ptr<Lzk::DPreset> preset, Lzk::PresetListSyncer *syncer);
    ~SubmitUserPresetRequest() override;

    // Where the submit step stored the preset; valid once finished.
    Lzk::PresetInfoList::Index presetIndex() const { return m_presetIndex; }
    // 0 until the submit step has been started: tells the owner which step failed.
    int stage() const { return m_stage; }

protected:
    void onRequestFinished(Lzk::AbstractRequest *request) override;

private:
    void startSubmit(double weight);
    void failSoon();

    std::unique_ptr<Lzk::DPreset> m_preset;
    Lzk::PresetListSyncer *m_syncer = nullptr; // not owned
    Lzk::PresetInfoList::Index m_presetIndex = Lzk::PresetInfoList::ActiveIndex;
    int m_stage = 0;
};

} // namespace Lzl
