#include <base/binary/v2livecmd.h>

#include <gtest/gtest.h>

#include <set>

using Lzk::V2LiveCmd;

TEST(V2LiveCmd, knownLevels)
{
    struct Case
    {
        const char16_t *tag;
        int level;
    };
    const Case cases[] = {
        {u"input", 1},
        {u"gain", 4},
        {u"delay", 10},
        {u"matrix", 16},
        {u"stereo-link", 47},
        {u"bypass-delay", 49},
        {u"analog-gain", 53},
        {u"delay192", 56},
        // case-sensitive, unknown and empty tags have no level
        {u"Gain", 0},
        {u"device", 0},
        {u"", 0},
        {u"delay1920", 0},
    };
    for (const Case &c : cases) {
        const QString tag = QString::fromUtf16(c.tag);
        SCOPED_TRACE(tag.toStdString());
        EXPECT_EQ(V2LiveCmd::levelByTag(tag), c.level);
    }
}

TEST(V2LiveCmd, unassignedLevelsGiveNullTag)
{
    for (int level : {0, 48, 57, 200, 255})
        EXPECT_TRUE(V2LiveCmd::tagByLevel(V2LiveCmd::Level(level)).isNull()) << level;
}

TEST(V2LiveCmd, tableIsTwoWayAndUnique)
{
    std::set<QString> tags;
    for (int level = 1; level <= 56; ++level) {
        if (level == 48)
            continue;
        const QString tag = V2LiveCmd::tagByLevel(V2LiveCmd::Level(level));
        ASSERT_FALSE(tag.isEmpty()) << level;
        EXPECT_EQ(V2LiveCmd::levelByTag(tag), level) << tag.toStdString();
        tags.insert(tag);
    }
    EXPECT_EQ(tags.size(), 55u);
}
