#include <base/core/exception.h>
#include <base/presettree/tiaddr.h>

#include <gtest/gtest.h>

#include <QDebug>
#include <QMetaType>
#include <QVariant>

#include <algorithm>

using namespace Lzk;

namespace {

// Message of the TreeItemAddressError that parsing text raises; empty when none.
QString parseError(const QString &text)
{
    try {
        TIAddr::fromString(text);
    } catch (const TreeItemAddressError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(TIAddr, builtParsedAndPrintedFormsAgree)
{
    const TIAddr fromList{"device", 0};
    const TIAddr fromTag{"device"};
    const TIAddr parsed = TIAddr::fromString(u"/device");
    EXPECT_EQ(fromList, fromTag);
    EXPECT_EQ(fromList, parsed);
    EXPECT_EQ(fromList.toString(), "/device[0]");

    const TIAddr deep{"device", "output", 3, "eq", 1};
    EXPECT_EQ(deep.toString(), "/device[0]/output[3]/eq[1]");
    EXPECT_EQ(deep.size(), 3);
    EXPECT_EQ(deep.firstTag(), "device");
    EXPECT_EQ(deep.lastTag(), "eq");
    EXPECT_EQ(deep.lastIndex(), 1);
    EXPECT_EQ(deep.index(1), 3);

    const TIAddr base{"device", "output", 3};
    EXPECT_EQ((TIAddr{base, "gain"}).toString(), "/device[0]/output[3]/gain[0]");
    EXPECT_EQ(TIAddr::fromString(u"/device/output[3]/gain"), (TIAddr{base, "gain"}));

    EXPECT_EQ(TIAddr().toString(), "");
    EXPECT_TRUE(TIAddr().isEmpty());
}

TEST(TIAddr, parsesLevelsAndIndices)
{
    struct Case
    {
        const char *text;
        const char *printed;
    };
    const Case cases[] = {
        {"/device[0]/output[3]/eq[7]/gain[0]", "/device[0]/output[3]/eq[7]/gain[0]"},
        {"/eq[007]", "/eq[7]"},
        {"/a[4294967296]", "/a[0]"}, // beyond 32 bits reads as 0
        {"/band-peaklimiter/attack-time", "/band-peaklimiter[0]/attack-time[0]"},
        {"/x_1[2147483647]", "/x_1[2147483647]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TIAddr::fromString(QString::fromUtf8(c.text)).toString(), c.printed);
    }
}

TEST(TIAddr, rejectsMalformedTextWithExactMessages)
{
    struct Case
    {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"", R"(Address "" invalid: must begin with '/')"},
        {"device[0]", R"(Address "device[0]" invalid: must begin with '/')"},
        {"/", R"(Address "" invalid: TIA parse error)"},
        {"/device[0]/", R"(Address "device[0]/" invalid: TIA parse error)"},
        {"//device", R"(Address "/device" invalid: TIA parse error)"},
        {"/device[-1]", R"(Address "device[-1]" invalid: TIA parse error)"},
        {"/device[ 1]", R"(Address "device[ 1]" invalid: TIA parse error)"},
        {"/device/out put", R"(Address "device/out put" invalid: TIA parse error)"},
        {"/device[*]", R"(Address "device[*]" invalid: TIA parse error)"},
        {"/gäin", R"(Address "gäin" invalid: TIA parse error)"}, // \w is ASCII only
        {" /device", R"(Address " /device" invalid: must begin with '/')"},
        {"/device\n", "Address \"device\n\" invalid: TIA parse error"},
        {"/a\n/b", "Address \"a\n/b\" invalid: TIA parse error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseError(c.text), c.message);
    }
}

TEST(TIAddr, goAppendsRelativeLevelsAndRejectsBadText)
{
    const TIAddr output{"device", "output", 2};
    EXPECT_EQ(output.go(u"eq[4]/gain").toString(), "/device[0]/output[2]/eq[4]/gain[0]");
    for (const QString &rel : {QString(), QStringLiteral("/eq"), QStringLiteral("eq//gain")}) {
        SCOPED_TRACE(rel.toStdString());
        try {
            output.go(rel);
            ADD_FAILURE() << "no exception";
        } catch (const TreeItemAddressError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Address \"%1\" invalid: TIA parse error").arg(rel));
        }
    }
}

TEST(TIAddr, derivations)
{
    const TIAddr a = TIAddr::fromString(u"/device[0]/output[1]/gain[0]");
    EXPECT_EQ(a.parent().toString(), "/device[0]/output[1]");
    EXPECT_EQ(a.sibling(5).toString(), "/device[0]/output[1]/gain[5]");
    EXPECT_EQ(a.child("eq", 3).toString(), "/device[0]/output[1]/gain[0]/eq[3]");
    EXPECT_EQ(a.cousin(u"output", 4).toString(), "/device[0]/output[4]/gain[0]");
    EXPECT_EQ(a.descendant(TIAddr{"x", 2, "y"}).toString(),
              "/device[0]/output[1]/gain[0]/x[2]/y[0]");
    EXPECT_EQ(a.relativeFromLevel(0), a);
    EXPECT_EQ(a.relativeFromLevel(2).toString(), "/gain[0]");
    EXPECT_EQ(a.relativeFromLevel(3), TIAddr());
    EXPECT_EQ(a.upToLevel(1).toString(), "/device[0]");
    EXPECT_EQ(a.upToLevel(0), TIAddr());
    const TIAddr twoLevels{"device", "output"};
    EXPECT_EQ(twoLevels.upToLevel(5), twoLevels);
    // Derivations copy; the source stays as it was.
    EXPECT_EQ(a.toString(), "/device[0]/output[1]/gain[0]");
}

TEST(TIAddr, positionOfAndContains)
{
    const TIAddr a = TIAddr::fromString(u"/device[0]/output[3]/eq[2]/output[9]");
    EXPECT_EQ(a.positionOf(u"output"), 3);
    EXPECT_EQ(a.positionOf(u"device"), 0);
    EXPECT_EQ(TIAddr{"device"}.positionOf(u"output"), -1);
    EXPECT_TRUE(a.contains(u"eq"));
    EXPECT_FALSE(a.contains(u"Eq"));
}

TEST(TIAddr, isDescendantOf)
{
    const TIAddr a = TIAddr::fromString(u"/device[0]/output[1]");
    EXPECT_TRUE(a.isDescendantOf(a));
    EXPECT_TRUE(a.isDescendantOf(TIAddr::fromString(u"/device[0]")));
    EXPECT_TRUE(a.isDescendantOf(TIAddr()));
    EXPECT_FALSE(a.isDescendantOf(TIAddr::fromString(u"/device[0]/output[2]")));
    EXPECT_FALSE(a.isDescendantOf(TIAddr::fromString(u"/device[0]/output[1]/gain[0]")));
    EXPECT_FALSE(TIAddr().isDescendantOf(a));
}

TEST(TIAddr, orderingIsLexicographicOverLevels)
{
    const QStringList sortedTexts = {
        "/a[2]",
        "/a[5]",
        "/a[10]",
        "/ab[0]",
        "/device[0]",
        "/device[0]/Zeta[0]", // upper case before lower case
        "/device[0]/alpha[0]",
        "/device[0]/input[0]",
        "/device[0]/input[1]",
        "/device[0]/output[0]",
    };
    QList<TIAddr> addresses;
    for (const QString &text : sortedTexts)
        addresses.append(TIAddr::fromString(text));
    std::reverse(addresses.begin(), addresses.end());
    std::sort(addresses.begin(), addresses.end());
    QStringList result;
    for (const TIAddr &a : addresses)
        result.append(a.toString());
    EXPECT_EQ(result, sortedTexts);

    EXPECT_TRUE(TIAddr() < TIAddr{"a"});
    EXPECT_FALSE(TIAddr{"a"} < TIAddr{"a"});
}

TEST(TIAddr, travelsInQVariantUnderItsRegisteredName)
{
    const QMetaType type = QMetaType::fromName("Lzk::TIAddr");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<TIAddr>());
    EXPECT_TRUE(type.hasRegisteredDebugStreamOperator());

    const QVariant a = QVariant::fromValue(TIAddr::fromString(u"/device[0]/input[1]"));
    const QVariant b = QVariant::fromValue(TIAddr::fromString(u"/device[0]/output[0]"));
    EXPECT_EQ(a, QVariant::fromValue(TIAddr{"device", "input", 1}));
    EXPECT_NE(a, b);
    EXPECT_EQ(QVariant::compare(a, b), QPartialOrdering::Less);
}

TEST(TIAddr, debugStreamWritesPlainTextAndKeepsStreamSettings)
{
    QString out;
    QDebug(&out) << "at" << TIAddr{"device", "output", 3} << QStringLiteral("x");
    // QDebug ends every operand with a space.
    EXPECT_EQ(out, R"(at /device[0]/output[3] "x" )");
}
