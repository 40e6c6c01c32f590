#pragma once

#include <base/core/exception.h>
#include <base/presetlists/presetinfolist.h>

#include <QSet>

#include <functional>

namespace Lzk {

class PresetListSyncer;

// No preset index is free for a new preset.
class SchedulePresetIdxFailed : public Exception
{
public:
    explicit SchedulePresetIdxFailed(const QString &schedulerName);
};

// Hands out preset indexes for new presets and keeps them reserved until a list reading after
// their submission shows them, so two uploads in a row never get the same slot.
class PresetUploadScheduler
{
public:
    virtual ~PresetUploadScheduler();

    // Throws SchedulePresetIdxFailed; nothing is reserved then.
    PresetInfoList::Index scheduleNewIdx(bool userPreset);
    // The submission to index ended, finished or failed.
    void notifySubmissionFinished(const PresetInfoList::Index &index);
    // Called after a list reading: ended submissions are in that list or were given up.
    void cleanUpScheduledIdxs();

    const QSet<PresetInfoList::Index> &scheduled() const { return m_scheduled; }

protected:
    virtual PresetInfoList::Index findIdx(bool userPreset) const = 0;

    QSet<PresetInfoList::Index> m_scheduled;
    QSet<PresetInfoList::Index> m_finished;
};

// Slots of bank 0 with the requested user flag, lowest free index byte first.
class PresetUploadSchedulerBank0 final : public PresetUploadScheduler
{
public:
    explicit PresetUploadSchedulerBank0(const PresetListSyncer *syncer);

protected:
    PresetInfoList::Index findIdx(bool userPreset) const override;

private:
    const PresetListSyncer *m_syncer; // not owned
};

// Library slots in any bank, bank by bank; the user flag is ignored.
class PresetUploadSchedulerNonUser final : public PresetUploadScheduler
{
public:
    using UsedIdxs = std::function<QSet<PresetInfoList::Index>()>;

    // usedIdxs gives the slots the device's library lists occupy now.
    explicit PresetUploadSchedulerNonUser(UsedIdxs usedIdxs);

protected:
    PresetInfoList::Index findIdx(bool userPreset) const override;

private:
    UsedIdxs m_usedIdxs;
};

} // namespace Lzk
