#include <base/presetlists/presetinfolist.h>

#include <gtest/gtest.h>

#include <QDebug>
#include <QSet>

using Lzk::PresetInfoList;

namespace {

PresetInfoList::UniversalPresetInfo entry(quint8 idx, bool up = false, quint8 bank = 0)
{
    PresetInfoList::UniversalPresetInfo info;
    info.idx = {idx, up, bank};
    return info;
}

} // namespace

TEST(PresetInfoListTest, IndexComparesAndHashesAllThreeBytes)
{
    const QSet<PresetInfoList::Index> set{{3, false, 0}, {3, true, 0}, {3, false, 1}};
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains({3, true, 0}));
    EXPECT_FALSE(set.contains({4, false, 0}));
    EXPECT_EQ(PresetInfoList::ActiveIndex, (PresetInfoList::Index{255, false, 0}));
}

TEST(PresetInfoListTest, IndexDebugTextShowsNumbers)
{
    QString text;
    QDebug(&text) << PresetInfoList::Index{7, true, 2};
    EXPECT_EQ(text.trimmed(), QStringLiteral("PIL::Index(7, up=true, bank=2)"));
}

TEST(PresetInfoListTest, PositionAndPerComponentQueries)
{
    PresetInfoList list;
    EXPECT_EQ(list.position({1, false, 0}), -1);

    list.addComponentInternal({entry(1), entry(5, true), entry(5, true)}, 3);
    list.addComponentInternal({entry(9)}, 2);
    EXPECT_EQ(list.position({5, true, 0}), 1);   // the first of equal entries
    EXPECT_EQ(list.position({9, false, 0}), -1); // only the first component counts
    EXPECT_EQ(list.sizeOnComponent(0), 3);
    EXPECT_EQ(list.sizeOnComponent(1), 1);
    EXPECT_EQ(list.presetIdxOnComponent(0, 1), (PresetInfoList::Index{9, false, 0}));
}
