#include "presetuploadscheduler.h"

#include "presetlistsyncer.h"

namespace Lzk {

namespace {
constexpr int maxIdxByte = 254;
constexpr int maxBank = 255;
} // namespace

SchedulePresetIdxFailed::SchedulePresetIdxFailed(const QString &schedulerName)
    : Exception(QStringLiteral("%1 failed to find free PresetIndex").arg(schedulerName))
{}

PresetUploadScheduler::~PresetUploadScheduler() = default;

PresetInfoList::Index PresetUploadScheduler::scheduleNewIdx(bool userPreset)
{
    const PresetInfoList::Index index = findIdx(userPreset);
    m_scheduled.insert(index);
    return index;
}

void PresetUploadScheduler::notifySubmissionFinished(const PresetInfoList::Index &index)
{
    if (m_scheduled.contains(index))
        m_finished.insert(index);
}

void PresetUploadScheduler::cleanUpScheduledIdxs()
{
    for (const PresetInfoList::Index &index : std::as_const(m_finished))
        m_scheduled.remove(index);
    m_finished.clear();
}

PresetUploadSchedulerBank0::PresetUploadSchedulerBank0(const PresetListSyncer *syncer)
    : m_syncer(syncer)
{}

PresetInfoList::Index PresetUploadSchedulerBank0::findIdx(bool userPreset) const
{
    QSet<quint8> taken;
    for (const PresetInfoList::UniversalPresetInfo &entry : m_syncer->presetInfoList().data()) {
        if (entry.idx.up == userPreset && entry.idx.bank == 0)
            taken.insert(entry.idx.idx);
    }
    for (int byte = 0; byte <= maxIdxByte; ++byte) {
        const PresetInfoList::Index candidate{quint8(byte), userPreset, 0};
        if (!taken.contains(candidate.idx) && !m_scheduled.contains(candidate))
            return candidate;
    }
    throw SchedulePresetIdxFailed(QStringLiteral("PresetUploadSchedulerBank0"));
}

PresetUploadSchedulerNonUser::PresetUploadSchedulerNonUser(UsedIdxs usedIdxs)
    : m_usedIdxs(std::move(usedIdxs))
{}

PresetInfoList::Index PresetUploadSchedulerNonUser::findIdx(bool) const
{
    const QSet<PresetInfoList::Index> used = m_usedIdxs();
    for (int bank = 0; bank <= maxBank; ++bank) {
        for (int byte = 0; byte <= maxIdxByte; ++byte) {
            const PresetInfoList::Index candidate{quint8(byte), false, quint8(bank)};
            if (!used.contains(candidate) && !m_scheduled.contains(candidate))
                return candidate;
        }
    }
    throw SchedulePresetIdxFailed(QStringLiteral("PresetUploadSchedulerNonUser"));
}

} // namespace Lzk
