#include <sysman/program/commandline.h>

#include <gtest/gtest.h>

#include <QCommandLineParser>

namespace {

QStringList parsedJobs(const QStringList &arguments)
{
    QCommandLineParser parser;
    Zks::Man::addStartupOptions(parser);
    EXPECT_TRUE(parser.parse(QStringList{QStringLiteral("program")} + arguments))
        << parser.errorText().toStdString();
    return Zks::Man::scriptJobs(parser);
}

} // namespace

TEST(CommandLine, scriptJobsRunInFixedOrderAndModifiersSelectNoScriptMode)
{
    EXPECT_EQ(parsedJobs({QStringLiteral("--patchScenario"), QStringLiteral("s.zud"),
                          QStringLiteral("--suffixes"), QStringLiteral("--xovIdx"), QStringLiteral("lib"),
                          QStringLiteral("--dddgen"), QStringLiteral("d.js")}),
              (QStringList{QStringLiteral("xovIdx"), QStringLiteral("dddgen"),
                           QStringLiteral("suffixes"), QStringLiteral("patchScenario")}));
    EXPECT_TRUE(parsedJobs({QStringLiteral("--skipValidation"), QStringLiteral("--recompute"),
                            QStringLiteral("x"), QStringLiteral("--momLog"), QStringLiteral("/tmp"),
                            QStringLiteral("--log"), QStringLiteral("console"), QStringLiteral("a.zud")})
                    .isEmpty());
}

TEST(CommandLine, defaultsOfValueOptions)
{
    QCommandLineParser parser;
    Zks::Man::addStartupOptions(parser);
    ASSERT_TRUE(parser.parse({QStringLiteral("program")}));
    EXPECT_EQ(parser.value(QStringLiteral("log")), QStringLiteral("circular"));
    EXPECT_EQ(parser.value(QStringLiteral("flash_mbit")), QStringLiteral("16"));
    EXPECT_EQ(parser.value(QStringLiteral("redrawItv")), QStringLiteral("20"));
    EXPECT_TRUE(parser.value(QStringLiteral("itf")).isEmpty());
}

TEST(CommandLine, startupMessageNamesTheFirstFileOrRaises)
{
    EXPECT_EQ(Zks::Man::startupMessage({}), QByteArray("raise"));
    EXPECT_EQ(Zks::Man::startupMessage({QStringLiteral("/home/\u00e4/p.zud"), QStringLiteral("b")}),
              QByteArray("open:/home/\xc3\xa4/p.zud"));
}

TEST(CommandLine, redrawIntervalAcceptsOneToThousand)
{
    struct Case
    {
        const char *text;
        std::optional<int> interval;
        int parsed;
    };
    const Case cases[] = {{"1", 1, 1}, {"1000", 1000, 1000}, {"0", std::nullopt, 0},
                          {"1001", std::nullopt, 1001}, {"abc", std::nullopt, 0}, {"-5", std::nullopt, -5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int parsed = 42;
        EXPECT_EQ(Zks::Man::redrawInterval(QString::fromLatin1(c.text), &parsed), c.interval);
        EXPECT_EQ(parsed, c.parsed);
    }
}

TEST(CommandLine, flashSizeIsZeroForText)
{
    EXPECT_EQ(Zks::Man::flashSizeMbit(QStringLiteral("32")), 32);
    EXPECT_EQ(Zks::Man::flashSizeMbit(QStringLiteral("big")), 0);
}
