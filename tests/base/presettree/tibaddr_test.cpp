#include <base/core/exception.h>
#include <base/presettree/tibaddr.h>

#include <gtest/gtest.h>

using namespace Lzk;

namespace {

QString parseError(const QString &text)
{
    try {
        TIBAddr::fromString(text);
    } catch (const TreeItemAddressError &e) {
        return e.message();
    }
    return {};
}

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromUtf8(text));
}

} // namespace

TEST(TIBAddr, buildsOnePatternFromParts)
{
    using W = TIBAddr::Wildcard;
    const TIBAddr p{"device", "output", W{}, "eq", W{}, "gain"};
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p.toString(), "TIBaddr(/device[0]/output[*]/eq[*]/gain[0])");

    const TIAddr base{"device", "input", 2};
    EXPECT_EQ((TIBAddr{base, "eq", W{}}).toString(), "TIBaddr(/device[0]/input[2]/eq[*])");
}

TEST(TIBAddr, appendingKeepsOrderAndDuplicates)
{
    TIBAddr list;
    EXPECT_EQ(list.toString(), "TIBaddr()");
    list << TIBAddr{"device", "input", TIBAddr::Wildcard{}} << addr("/device/output[1]");
    list << list;
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.toString(),
              "TIBaddr(/device[0]/input[*],/device[0]/output[1],"
              "/device[0]/input[*],/device[0]/output[1])");
}

TEST(TIBAddr, parsesCommaSeparatedPatterns)
{
    const TIBAddr p = TIBAddr::fromString(u"/device/output[*]/gain, /device/name");
    EXPECT_EQ(p.toString(), "TIBaddr(/device[0]/output[*]/gain[0],/device[0]/name[0])");
    EXPECT_EQ(TIBAddr::fromString(u"  /a[4294967296]/b[007]\t").toString(), "TIBaddr(/a[0]/b[7])");
    EXPECT_EQ(TIBAddr::fromString(u"/device/output[*]/band-peaklimiter/attack-time").at(0),
              (TIBAddr{"device", "output", TIBAddr::Wildcard{}, "band-peaklimiter", "attack-time"})
                  .at(0));
}

TEST(TIBAddr, rejectsMalformedTextWithExactMessages)
{
    struct Case
    {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"", R"(Address "" invalid: must start with a '/')"},
        {"/a,,/b", R"(Address "/a,,/b" invalid: must start with a '/')"},
        {"/a,", R"(Address "/a," invalid: must start with a '/')"},
        {"/a, b", R"(Address "/a, b" invalid: must start with a '/')"},
        {"/a[*]/b[x]", R"(Address "a[*]/b[x]" invalid: TIBA parse error)"},
        {"/ok, /a /b", R"(Address "a /b" invalid: TIBA parse error)"},
        {"/", R"(Address "" invalid: TIBA parse error)"},
        {"/a//b", R"(Address "a//b" invalid: TIBA parse error)"},
        {"/a[-1]", R"(Address "a[-1]" invalid: TIBA parse error)"},
        {"/a\n/b", "Address \"a\n/b\" invalid: TIBA parse error"},
        {"/device[*]\n/gain, /name", "Address \"device[*]\n/gain\" invalid: TIBA parse error"},
        {"TIBaddr(/a[0])", R"x(Address "TIBaddr(/a[0])" invalid: must start with a '/')x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseError(c.text), c.message);
    }
}

TEST(TIBAddr, matchesAddressesAndTheirAncestors)
{
    const TIBAddr p = TIBAddr::fromString(u"/device/output[*]/gain, /device/name");
    struct Case
    {
        const char *address;
        bool contains;
        bool containsDescendant;
    };
    const Case cases[] = {
        {"/device[0]/output[7]/gain[0]", true, true},
        {"/device[0]/output[7]", false, true},
        {"/device[0]", false, true},
        {"/device[0]/name[0]", true, true},
        {"/device[0]/name[1]", false, false},
        {"/device[1]/output[0]/gain[0]", false, false},
        {"/device[0]/output[7]/gain[0]/x[0]", false, false},
        {"/device[0]/Output[7]/gain[0]", false, false},
        {"/device[0]/output[7]/delay[0]", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(p.contains(addr(c.address)), c.contains);
        EXPECT_EQ(p.containsDescendant(addr(c.address)), c.containsDescendant);
    }
    EXPECT_FALSE(p.contains(TIAddr()));
    EXPECT_TRUE(p.containsDescendant(TIAddr()));
}

TEST(TIBAddr, onlyMinusOneIsTheWildcard)
{
    TIBAddr p;
    p << TIAddr{"device", "output", -2};
    EXPECT_FALSE(p.contains(TIAddr{"device", "output", 5}));
    EXPECT_TRUE(p.contains(TIAddr{"device", "output", -2}));
}

TEST(TIBAddr, emptyListMatchesNothingEmptyPatternMatchesRoot)
{
    const TIBAddr none;
    EXPECT_FALSE(none.contains(TIAddr()));
    EXPECT_FALSE(none.containsDescendant(TIAddr()));

    TIBAddr root;
    root << TIAddr();
    EXPECT_TRUE(root.contains(TIAddr()));
    EXPECT_FALSE(root.contains(TIAddr{"device"}));
}
