#include <app/core/scaler.h>
#include <app/style/stylesheetbuilder.h>

#include <gtest/gtest.h>

TEST(StyleVariables, keepsOnlyWellFormedLinesLongestNameFirst)
{
    const Lzk::StyleVariables variables = Lzk::parseStyleVariables(QStringLiteral(
        "# comment = not a variable\n"
        "@base = #111111\n"
        "  @indented = #222222\n"
        "@two = a = b\n"
        "@empty =\n"
        "@baseDark = #333333;\n"
        "plain = #444444\n"));
    ASSERT_EQ(variables.size(), 3);
    EXPECT_EQ(variables[0], std::make_pair(QStringLiteral("@baseDark"), QStringLiteral("#333333;")));
    EXPECT_EQ(variables[1].first.size(), 6); // "@empty" and "@base" follow by length
    EXPECT_TRUE(variables.contains(std::make_pair(QStringLiteral("@empty"), QString())));
    EXPECT_EQ(variables[2], std::make_pair(QStringLiteral("@base"), QStringLiteral("#111111")));
}

TEST(StyleSheetBuilder, replacesLongerNamesFirstAndConvertsLogicalPixels)
{
    const Lzk::StyleVariables variables = Lzk::parseStyleVariables(
        QStringLiteral("@base = red\n@baseDark = navy\n@radius = 4lpx\n"));
    const QString sheet = QStringLiteral(
        "A { color: @baseDark; background: @base; border-radius: @radius; margin-top: -4lpx; "
        "x: @unknown; y: 99999999999lpx; }");
    Lzk::Scaler::setFactor(1.0);
    EXPECT_EQ(Lzk::buildStyleSheet(sheet, variables),
              QStringLiteral("A { color: navy; background: red; border-radius: 4px; margin-top: -4px; "
                             "x: @unknown; y: 0px; }"));
    Lzk::Scaler::setFactor(1.5);
    EXPECT_EQ(Lzk::buildStyleSheet(QStringLiteral("p: 3lpx 14lpx;"), {}), QStringLiteral("p: 5px 21px;"));
    Lzk::Scaler::setFactor(1.0);
}
