#include <base/presetlists/presethash.h>

#include <gtest/gtest.h>

#include <QTimeZone>

// Expected values computed independently (SHA-256 of "abc", minutes counted by hand).
TEST(PresetHash, hashesAndEncodesAsLabel)
{
    EXPECT_EQ(Lzk::computePresetHash("abc"), 1905027157761ULL);
    const QDateTime time(QDate(2024, 3, 1), QTime(12, 34, 56), QTimeZone::utc());
    EXPECT_EQ(Lzk::encodePresetHash(1905027157761ULL, time), QStringLiteral("}ob5nzegx001v8y"));
}

TEST(PresetHash, padsShortValuesAndStaysBelowEightDigits)
{
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0, 59), QTimeZone::utc());
    EXPECT_EQ(Lzk::encodePresetHash(35, start), QStringLiteral("}0000000z000000"));
    for (const char *input : {"", "x", "preset xml"})
        EXPECT_LT(Lzk::computePresetHash(input), 2821109907456ULL) << input;
}
