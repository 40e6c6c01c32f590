#include <base/devices/presetuploadscheduler.h>

#include <gtest/gtest.h>

namespace PresetUploadSchedulerTests {

using namespace Lzk;
using Index = PresetInfoList::Index;

QSet<Index> bank(quint8 bankNo, int count)
{
    QSet<Index> used;
    for (int i = 0; i < count; ++i)
        used.insert({quint8(i), false, bankNo});
    return used;
}

TEST(PresetUploadSchedulerNonUser, handsOutTheNextBankWhenBankZeroIsFull)
{
    QSet<Index> used = bank(0, 255);
    PresetUploadSchedulerNonUser scheduler([&used] { return used; });
    EXPECT_EQ(scheduler.scheduleNewIdx(false), (Index{0, false, 1}));
    // Reserved until a list reading after its submission: the next one skips it.
    EXPECT_EQ(scheduler.scheduleNewIdx(true), (Index{1, false, 1}));

    // Only ended submissions are released, and only at the clean-up.
    scheduler.notifySubmissionFinished({0, false, 1});
    scheduler.notifySubmissionFinished({7, false, 7}); // never handed out
    EXPECT_EQ(scheduler.scheduleNewIdx(false), (Index{2, false, 1}));
    scheduler.cleanUpScheduledIdxs();
    EXPECT_EQ(scheduler.scheduled(), (QSet<Index>{{1, false, 1}, {2, false, 1}}));
    EXPECT_EQ(scheduler.scheduleNewIdx(false), (Index{0, false, 1}));

    // The list read in the meantime shows the slot; it stays taken.
    used.insert({3, false, 1});
    EXPECT_EQ(scheduler.scheduleNewIdx(false), (Index{4, false, 1}));
}

TEST(PresetUploadSchedulerNonUser, failsWhenEveryBankIsFull)
{
    QSet<Index> used;
    for (int b = 0; b <= 255; ++b)
        used += bank(quint8(b), b == 255 ? 254 : 255);
    PresetUploadSchedulerNonUser scheduler([&used] { return used; });
    // The last candidate is (254, bank 255).
    EXPECT_EQ(scheduler.scheduleNewIdx(false), (Index{254, false, 255}));
    try {
        scheduler.scheduleNewIdx(false);
        ADD_FAILURE() << "no exception";
    } catch (const SchedulePresetIdxFailed &e) {
        EXPECT_EQ(e.message(), "PresetUploadSchedulerNonUser failed to find free PresetIndex");
    }
    EXPECT_EQ(scheduler.scheduled().size(), 1); // nothing reserved by the failure
}

} // namespace PresetUploadSchedulerTests
