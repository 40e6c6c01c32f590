#include <base/core/logging.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <limits>
#include <memory>
#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>

using namespace Lzk;

namespace {

std::unique_ptr<TreeItemDescription> numberItem(int type, double factor = 1.0, double offset = 0.0)
{
    auto d = std::make_unique<TreeItemDescription>("Gain", "gain", type);
    d->setTransformFactor(factor);
    d->setTransformOffset(offset);
    return d;
}

int binaryOrThrowMarker(const TreeItemDescription &d, const QVariant &value, bool *threw)
{
    *threw = false;
    try {
        return d.binaryValueFromVariant(value);
    } catch (const IllegalItemData &) {
        *threw = true;
    }
    return 0;
}

} // namespace

TEST(TreeItemDescription, startsWithTheDefaultOfItsType)
{
    struct Case
    {
        int type;
        QVariant expected;
    };
    const Case cases[] = {
        {QMetaType::Bool, QVariant(false)},
        {QMetaType::Int, QVariant(0)},
        {QMetaType::Double, QVariant(0.0)},
        {QMetaType::QString, QVariant(QString(""))},
        {QMetaType::QColor, QVariant(QColor())},
        {TreeItemDescription::floatVectorType(), QVariant::fromValue(QList<float>())},
        {QMetaType::Void, QVariant()},
        {TreeItemDescription::EnumerationType, QVariant()},
        {0, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const TreeItemDescription d("Item", "item", c.type);
        EXPECT_EQ(d.defaultValue().metaType(), c.expected.metaType());
        EXPECT_EQ(d.defaultValue(), c.expected);
    }
    const TreeItemDescription d("Delay", "delay", QMetaType::Double);
    EXPECT_EQ(d.minimum(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(d.maximum(), std::numeric_limits<double>::max());
    EXPECT_EQ(d.transformFactor(), 1.0);
    EXPECT_EQ(d.transformOffset(), 0.0);
    EXPECT_EQ(QMetaType::fromName("QList<float>").id(), TreeItemDescription::floatVectorType());
}

TEST(TreeItemDescription, cleaningClampsDoublesButNotInts)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    auto d = numberItem(QMetaType::Double);
    d->setMinimum(0);
    d->setMaximum(650);
    EXPECT_EQ(d->cleanData(700), QVariant(650.0));
    EXPECT_EQ(d->cleanData(-1), QVariant(0.0));
    EXPECT_EQ(d->cleanData(12.5), QVariant(12.5));
    EXPECT_EQ(d->cleanData(std::nan("")), QVariant(0.0)); // not a number becomes the minimum
    EXPECT_TRUE(d->isLegalValue(650.0));
    EXPECT_FALSE(d->isLegalValue(700));
    EXPECT_TRUE(log.contains(R"(debug Out of range: "gain")"));
    EXPECT_FALSE(d->isLegalValue(QStringLiteral("loud")));
    EXPECT_TRUE(log.contains(R"(is not a number (in "gain" ))"));

    auto i = numberItem(QMetaType::Int);
    i->setMinimum(0);
    i->setMaximum(650);
    EXPECT_EQ(i->cleanData(700), QVariant(700));
    EXPECT_FALSE(i->isLegalValue(700));
}

TEST(TreeItemDescription, deviceIntegerRoundsHalfAwayFromZero)
{
    struct Case
    {
        double factor;
        double offset;
        double value;
        int binary;
    };
    const Case cases[] = {
        {10, 0, 26.0, 260},
        {10, 0, 0.04, 0},
        {10, 0, 0.05, 1},
        {10, 0, -0.05, -1},
        {1, 0, 2.5, 3},
        {1, 0, -2.5, -3},
        {1, 0, -0.4, 0},
        {1, 1200, 0, 1200},
        {1, 0, 2147483647.4, 2147483647},
        {1, 0, -2147483648.4, -2147483647 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        for (const int type : {int(QMetaType::Double), int(QMetaType::Int)}) {
            auto d = numberItem(type, c.factor, c.offset);
            EXPECT_EQ(d->binaryValueFromVariant(c.value), c.binary);
        }
    }
    EXPECT_EQ(numberItem(QMetaType::Double, 10)->variantFromBinaryValue(5), QVariant(0.5));
    EXPECT_EQ(numberItem(QMetaType::Double, 1, 1200)->variantFromBinaryValue(0), QVariant(-1200.0));
    // Int items come back as doubles on the device grid.
    const QVariant fromInt = numberItem(QMetaType::Int)->variantFromBinaryValue(7);
    EXPECT_EQ(fromInt.metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(fromInt.toDouble(), 7.0);
}

// A device integer that is not finite or leaves the 32-bit range must be refused, not
// converted (the conversion would be undefined); legality and cleaning stay unchanged.
TEST(TreeItemDescription, refusesNumbersWithoutA32BitDeviceInteger)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double factor;
        QVariant value;
    };
    const Case cases[] = {
        {1, std::nan("")},
        {1, inf},
        {1, -inf},
        {1, 1e300},
        {1, -1e300},
        {1, 2147483647.5},
        {1, -2147483648.5},
        {10, 3e8},
        {1, QStringLiteral("nan")},
        {1, QStringLiteral("abc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        auto d = numberItem(QMetaType::Double, c.factor);
        bool threw = false;
        binaryOrThrowMarker(*d, c.value, &threw);
        EXPECT_TRUE(threw);
    }
    auto d = numberItem(QMetaType::Double);
    EXPECT_TRUE(d->isLegalValue(std::nan("")));
    EXPECT_TRUE(d->isLegalValue(1e300));
    EXPECT_EQ(d->cleanData(inf), QVariant(std::numeric_limits<double>::max()));
    EXPECT_THROW_MESSAGE(d->binaryValueFromVariant(inf),
                         IllegalItemData,
                         "Illegal data inf (double) for item of tag gain.");
}

TEST(TreeItemDescription, enumerationsUseIndexes)
{
    TreeItemDescription d("Filter", "filtertype", TreeItemDescription::EnumerationType);
    d.setValueList({"Low Pass", "High Pass"}, {});
    EXPECT_EQ(d.defaultValue(), QVariant(0)); // the first name until a default is read
    d.setDefaultValue(QStringLiteral("High Pass"));
    EXPECT_EQ(d.defaultValue(), QVariant(1));
    EXPECT_EQ(d.binaryValueFromValueListString("high pass"), 1);

    struct Case
    {
        QVariant value;
        bool legal;
    };
    const Case cases[] = {
        {0, true},
        {1, true},
        {2, false},
        {-1, false},
        {QStringLiteral("1"), true},
        {QStringLiteral("High Pass"), false},
        {QVariant(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(d.isLegalValue(c.value), c.legal);
        bool threw = false;
        const int binary = binaryOrThrowMarker(d, c.value, &threw);
        EXPECT_EQ(threw, !c.legal);
        if (c.legal) {
            EXPECT_EQ(binary, c.value.toInt());
        }
    }
    // Cleaning leaves enumerations alone; the binary value comes back as an int, unchecked.
    EXPECT_EQ(d.cleanData(QStringLiteral("x")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(d.variantFromBinaryValue(5), QVariant(5));

    d.setDefaultValue(QStringLiteral("Band Pass"));
    EXPECT_THROW(d.defaultValue(), IllegalItemData);
}

TEST(TreeItemDescription, aliasesAreCaseSensitiveNamesAreNot)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    const QStringList names = {"FR And Phase", "FR Only", "Off"};
    const QHash<QString, int> aliases = {{"true", 0}, {"false", 2}};
    TreeItemDescription e("Equalize", "equalize", TreeItemDescription::EnumerationType);
    e.setValueList(names, aliases);
    EXPECT_EQ(e.binaryValueFromValueListString("false"), 2);
    EXPECT_EQ(e.binaryValueFromValueListString("fr only"), 1);
    EXPECT_THROW_MESSAGE(e.binaryValueFromValueListString("FALSE"),
                         IllegalItemData,
                         "Illegal data FALSE (QString) for item of tag equalize.");

    // A text item with a value list patches old names on cleaning.
    TreeItemDescription t("Equalize", "equalize", QMetaType::QString);
    t.setValueList(names, aliases);
    EXPECT_EQ(t.defaultValue(), QVariant(QString())); // a valid default stays
    EXPECT_EQ(t.cleanData(QStringLiteral("false")), QVariant(QStringLiteral("Off")));
    EXPECT_TRUE(log.contains(R"(debug Patching old value "false" -> QVariant(QString, "Off"))"));
    EXPECT_EQ(t.cleanData(QStringLiteral("maybe")), QVariant(QStringLiteral("maybe")));
    EXPECT_FALSE(t.isLegalValue(QStringLiteral("false")));
    EXPECT_FALSE(t.isLegalValue(QStringLiteral("off"))); // membership is case-sensitive
    EXPECT_TRUE(log.contains(R"(debug Missing value: "equalize")"));
    EXPECT_EQ(t.binaryValueFromVariant(QStringLiteral("off")), 2); // conversion is not
    EXPECT_EQ(t.variantFromBinaryValue(1), QVariant(QStringLiteral("FR Only")));
}

TEST(TreeItemDescription, numberWithValueList)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    TreeItemDescription d("Sample rate", "samplerate", QMetaType::Int);
    d.setValueList({"44100", "48000", "96000"}, {});
    EXPECT_TRUE(d.isLegalValue(48000));
    EXPECT_FALSE(d.isLegalValue(47999));
    EXPECT_EQ(d.binaryValueFromVariant(48000), 1);
    EXPECT_EQ(d.variantFromBinaryValue(2), QVariant(QStringLiteral("96000")));
    EXPECT_FALSE(d.variantFromBinaryValue(3).isValid());
    EXPECT_TRUE(log.contains(R"(critical binaryValue 3 not in list for "samplerate")"));
    EXPECT_FALSE(d.variantFromBinaryValue(-1).isValid());
}

TEST(TreeItemDescription, textLengthAndCharacters)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    TreeItemDescription d("Name", "name", QMetaType::QString);
    d.setMaximum(22);
    const QString tooLong(23, u'a');
    EXPECT_FALSE(d.isLegalValue(tooLong));
    EXPECT_TRUE(log.contains(R"(debug String too long for "name" : 23 > 22)"));
    EXPECT_EQ(d.cleanData(tooLong), QVariant(tooLong));
    EXPECT_TRUE(d.isLegalValue(QString(22, u'a')));

    const QString withControl = QStringLiteral("Out\u0001put");
    EXPECT_FALSE(d.isLegalValue(withControl));
    EXPECT_TRUE(log.contains("debug Illegal characters in \"name\" :"));
    EXPECT_EQ(d.cleanData(withControl), QVariant(QStringLiteral("Out?put")));
    EXPECT_THROW(d.binaryValueFromVariant(QStringLiteral("x")), IllegalItemData);
}

TEST(TreeItemDescription, legalCharactersFollowTheCodePointRanges)
{
    struct Case
    {
        char32_t codePoint;
        bool legal;
    };
    const Case cases[] = {
        {0x9, true},      {0xA, true},      {0xD, true},       {0x1F, false},     {0x20, true},
        {0x7E, true},     {0x7F, false},    {0x84, false},     {0x85, true},      {0x86, false},
        {0x9F, false},    {0xA0, true},     {0xD7FF, true},    {0xE000, true},    {0xFDCF, true},
        {0xFDD0, false},  {0xFDDF, false},  {0xFDE0, true},    {0xFFFD, true},    {0xFFFE, false},
        {0xFFFF, false},  {0x10000, true},  {0x1F600, true},   {0x1FFFD, true},   {0x1FFFE, false},
        {0x1FFFF, false}, {0x10FFFD, true}, {0x10FFFE, false}, {0x10FFFF, false},
    };
    TreeItemDescription d("Name", "name", QMetaType::QString);
    for (const Case &c : cases) {
        SCOPED_TRACE(uint(c.codePoint));
        const QString text = QStringLiteral("a") + QString::fromUcs4(&c.codePoint, 1) + u'b';
        EXPECT_EQ(d.isLegalValue(text), c.legal);
        EXPECT_EQ(d.cleanData(text), QVariant(c.legal ? text : QStringLiteral("a?b")));
    }
    // An unpaired surrogate is an illegal character too.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + u'b';
    EXPECT_FALSE(d.isLegalValue(lone));
    EXPECT_EQ(d.cleanData(lone), QVariant(QStringLiteral("a?b")));
}

TEST(TreeItemDescription, voidItemsHoldNothing)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    const TreeItemDescription d("Output", "output", QMetaType::Void);
    EXPECT_TRUE(d.isLegalValue(QVariant()));
    EXPECT_FALSE(d.isLegalValue(0));
    EXPECT_TRUE(log.contains(R"(debug Wrong type: "output" (expected void ))"));
    EXPECT_THROW(d.binaryValueFromVariant(QVariant()), IllegalItemData);

    const TreeItemDescription number("Gain", "gain", QMetaType::Double);
    EXPECT_FALSE(number.isLegalValue(QVariant()));
}

TEST(TreeItemDescription, boolsAndColours)
{
    const TreeItemDescription b("Mute", "mute", QMetaType::Bool);
    EXPECT_EQ(b.binaryValueFromVariant(true), 1);
    EXPECT_EQ(b.binaryValueFromVariant(false), 0);
    EXPECT_EQ(b.variantFromBinaryValue(0), QVariant(false));
    EXPECT_EQ(b.variantFromBinaryValue(-5), QVariant(true));

    const TreeItemDescription c("Colour", "colour", QMetaType::QColor);
    EXPECT_EQ(c.binaryValueFromVariant(QColor(Qt::red)), -65536);
    EXPECT_EQ(c.binaryValueFromVariant(QStringLiteral("#00ff00")), int(0xFF00FF00));
    const QColor back = c.variantFromBinaryValue(16711680).value<QColor>();
    EXPECT_EQ(back, QColor(255, 0, 0));
    EXPECT_EQ(back.alpha(), 255);
    EXPECT_TRUE(c.isLegalValue(QColor(Qt::blue)));
}

TEST(TreeItemDescription, floatVectorsHaveNoDeviceInteger)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    const TreeItemDescription d(
        "Coefficients", "coefficients", TreeItemDescription::floatVectorType());
    const QVariant value = QVariant::fromValue(QList<float>{1.0f, 0.5f});
    EXPECT_TRUE(d.isLegalValue(value));
    EXPECT_EQ(d.cleanData(value), value);
    EXPECT_THROW(d.binaryValueFromVariant(value), IllegalItemData);
    EXPECT_FALSE(d.variantFromBinaryValue(1).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("warning variantFromBinaryValue: Unsupported qtype: %1")
                                 .arg(TreeItemDescription::floatVectorType())));
}

TEST(TreeItemDescription, childrenAndConnections)
{
    TreeItemDescription parent("Device", "device", QMetaType::Void);
    const TreeItemDescription p("Name", "name", QMetaType::QString);
    const TreeItemDescription q("Input", "input", QMetaType::Void);
    const TreeItemDescription r("Output", "output", QMetaType::Void);
    EXPECT_TRUE(parent.defaultChildren().isEmpty());
    parent.addChildItem(&p, 1, 1);
    parent.addChildItem(&q, 2, 8);
    parent.addChildItem(&r, 0, 6);
    parent.addChildItem(&q, 5, 5); // a second connection is never found

    const QList<const TreeItemDescription *> expected = {&p, &q, &q, &q, &q, &q, &q, &q};
    EXPECT_EQ(parent.defaultChildren().mid(0, 3), expected.mid(0, 3));
    EXPECT_EQ(parent.childDescriptionByXmlTag(u"output"), &r);
    EXPECT_EQ(parent.childDescriptionByXmlTag(u"eq"), nullptr);
    EXPECT_TRUE(parent.hasChild(u"input"));
    EXPECT_FALSE(parent.hasChild(u"Input"));
    EXPECT_EQ(parent.connectionTo(u"input"), (TreeItemConnection{&q, 2, 8}));
    EXPECT_EQ(parent.connectionTo(&r), (TreeItemConnection{&r, 0, 6}));
    EXPECT_EQ(parent.connectionTo(u"eq"), TreeItemConnection());
    EXPECT_EQ(parent.connectionTo(&parent), TreeItemConnection());

    const IllegalChildArraySizeError error(0, "device", parent.connectionTo(u"input"));
    EXPECT_EQ(error.message(), "Size 0 forbidden device > input, allowed range is 2..8");
}
