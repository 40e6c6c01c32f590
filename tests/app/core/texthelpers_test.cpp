#include <app/core/texthelpers.h>
#include <app/core/uniquepathname.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(UniqueNumberedName, numbersInTwoPlacesAndCutsTheStem)
{
    EXPECT_EQ(Lzk::uniqueNumberedName(QStringLiteral("Preset"), {}, 32), QStringLiteral("Preset 1"));
    EXPECT_EQ(Lzk::uniqueNumberedName(QStringLiteral("Preset"),
                                      {QStringLiteral("Preset 1"), QStringLiteral("Preset 2")},
                                      32),
              QStringLiteral("Preset 3"));
    EXPECT_EQ(Lzk::uniqueNumberedName(QStringLiteral("Loudspeaker"), {}, 8),
              QStringLiteral("Loudsp 1"));
    // The comparison is case-sensitive.
    EXPECT_EQ(Lzk::uniqueNumberedName(QStringLiteral("Preset"), {QStringLiteral("preset 1")}, 32),
              QStringLiteral("Preset 1"));

    QStringList taken;
    for (int n = 1; n < 100; ++n)
        taken.append(QStringLiteral("Ab%1").arg(n, 2));
    EXPECT_EQ(Lzk::uniqueNumberedName(QStringLiteral("Ab"), taken, 4), QStringLiteral("Ab100"));
}

TEST(SaveFileName, extensionComesFromTheSelectedFilter)
{
    EXPECT_EQ(Lzk::extensionFromFilter(QStringLiteral("User Presets (*.pup)")), QStringLiteral(".pup"));
    EXPECT_EQ(Lzk::extensionFromFilter(QStringLiteral("Two (*.a *.b)")), QStringLiteral(".a *.b"));
    EXPECT_EQ(Lzk::extensionFromFilter(QStringLiteral("Anything")), QString());
}

TEST(HtmlList, wrapsItemsUnescaped)
{
    EXPECT_EQ(Lzk::toHtmlUl({}), QStringLiteral("<ul></ul>"));
    EXPECT_EQ(Lzk::toHtmlUl({QStringLiteral("a"), QStringLiteral("<b>b</b>")}),
              QStringLiteral("<ul><li>a</li><li><b>b</b></li></ul>"));
    EXPECT_EQ(Lzk::toHtmlOl({QStringLiteral("x")}), QStringLiteral("<ol><li>x</li></ol>"));
}

TEST(UniquePathname, countsUpUntilTheNameIsFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("export.ddd"));
    EXPECT_EQ(Lzk::uniquePathname(base, QStringLiteral("~"), QStringLiteral("~%1")), base + u'~');
    for (const QString &suffix : {QStringLiteral("~"), QStringLiteral("~1")}) {
        QFile file(base + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Lzk::uniquePathname(base, QStringLiteral("~"), QStringLiteral("~%1")),
              base + QStringLiteral("~2"));
}
