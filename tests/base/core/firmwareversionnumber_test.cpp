#include <base/core/firmwareversionnumber.h>

#include <gtest/gtest.h>

#include <QVariant>

using Lzk::FirmwareVersionNumber;

namespace {

void expectParts(const FirmwareVersionNumber &v, int a, int b, int c, int d)
{
    EXPECT_EQ(v.part(0), a);
    EXPECT_EQ(v.part(1), b);
    EXPECT_EQ(v.part(2), c);
    EXPECT_EQ(v.part(3), d);
}

} // namespace

TEST(FirmwareVersionNumber, parsesText)
{
    struct Case
    {
        const char *text;
        int parts[4];
    };
    const Case cases[] = {
        {"1.2.3.4", {1, 2, 3, 4}},
        {"01.02.03.04", {1, 2, 3, 4}},
        {"1.2.3.x", {-1, 2, 3, 0}},
        {"1..3.4", {-1, 0, 3, 4}},
        {"1.2.3", {-1, -1, -1, -1}},
        {"1.2.3.4.5", {-1, -1, -1, -1}},
        {"", {-1, -1, -1, -1}},
        {"4294967296.1.1.1", {-1, 1, 1, 1}},
        {"-3.1.1.1", {-3, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        expectParts(FirmwareVersionNumber(QString::fromLatin1(c.text)),
                    c.parts[0], c.parts[1], c.parts[2], c.parts[3]);
    }
}

TEST(FirmwareVersionNumber, packedFormRoundTrips)
{
    const FirmwareVersionNumber v = FirmwareVersionNumber::fromUint32(0x01020304u);
    expectParts(v, 1, 2, 3, 4);
    EXPECT_EQ(FirmwareVersionNumber(1, 2, 3, 4).toUint32(), 0x01020304u);
    EXPECT_EQ(FirmwareVersionNumber::fromUint32(0xFFFEFDFCu).toUint32(), 0xFFFEFDFCu);
}

TEST(FirmwareVersionNumber, ordersNumerically)
{
    EXPECT_LT(FirmwareVersionNumber(1, 2, 3, 4), FirmwareVersionNumber(1, 2, 10, 0));
    EXPECT_LT(FirmwareVersionNumber(-1, 0, 0, 0), FirmwareVersionNumber(0, 0, 0, 0));
    EXPECT_GT(FirmwareVersionNumber(2, 0, 0, 0), FirmwareVersionNumber(1, 255, 255, 255));
    EXPECT_LE(FirmwareVersionNumber(1, 2, 3, 4), FirmwareVersionNumber(1, 2, 3, 4));
    EXPECT_NE(FirmwareVersionNumber(1, 2, 3, 4), FirmwareVersionNumber(1, 2, 3, 5));
}

TEST(FirmwareVersionNumber, backwardCompatibility)
{
    EXPECT_TRUE(FirmwareVersionNumber(1, 2, 5, 0).isBackwardCompatibleTo({1, 2, 3, 9}));
    EXPECT_FALSE(FirmwareVersionNumber(1, 3, 0, 0).isBackwardCompatibleTo({1, 2, 0, 0}));
    EXPECT_TRUE(FirmwareVersionNumber(1, 2, 3, 4).isBackwardCompatibleTo({1, 2, 3, 4}));
    EXPECT_FALSE(FirmwareVersionNumber(1, 2, 3, 3).isBackwardCompatibleTo({1, 2, 3, 4}));
    EXPECT_FALSE(FirmwareVersionNumber(1, 2, 2, 9).isBackwardCompatibleTo({1, 2, 3, 0}));
}

TEST(FirmwareVersionNumber, textForms)
{
    EXPECT_EQ(FirmwareVersionNumber(1, 2, 3, 4).toString(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(FirmwareVersionNumber(QStringLiteral("x")).toString(), QStringLiteral("-1.-1.-1.-1"));
    struct Case
    {
        int build;
        const char *display;
    };
    const Case cases[] = {{99, "2.1.0.99"},
                          {100, "2.1.0.100-beta"},
                          {127, "2.1.0.127-beta"},
                          {128, "2.1.0.128-DEV"},
                          {130, "2.1.0.130-DEV"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(FirmwareVersionNumber(2, 1, 0, c.build).toDisplayString(),
                  QString::fromLatin1(c.display));
    }
}

TEST(FirmwareVersionNumber, comparesInsideQVariant)
{
    const QVariant a = QVariant::fromValue(FirmwareVersionNumber(1, 2, 3, 4));
    const QVariant b = QVariant::fromValue(FirmwareVersionNumber(1, 2, 10, 0));
    EXPECT_EQ(a, QVariant::fromValue(FirmwareVersionNumber(1, 2, 3, 4)));
    EXPECT_NE(a, b);
    EXPECT_EQ(QVariant::compare(a, b), QPartialOrdering::Less);
}
