#include "testpresetdescription.h"

#include <base/core/exception.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <gtest/gtest.h>

using namespace Lzk;

namespace {

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PresetDescriptionError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(PresetDescription, hasAddressFollowsTheStructureLimits)
{
    const auto d = makeProcessorDescription();
    struct Case
    {
        const char *address;
        bool allowed;
    };
    const Case cases[] = {
        {"/device[0]", true},
        {"/device[1]", false},
        {"/device[0]/output[5]", true},
        {"/device[0]/output[6]", false},
        {"/device[0]/output[5]/eq[3]/frequency[0]", true},
        {"/device[0]/output[5]/eq[4]", false},
        {"/device[0]/limiter[0]", false},
        {"/device[0]/gain[0]", false}, // known tag, not connected here
        {"/output[0]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(d->hasAddress(TIAddr::fromString(QString::fromUtf8(c.address))), c.allowed);
    }
    EXPECT_TRUE(d->hasAddress(TIAddr()));
    EXPECT_FALSE(d->hasAddress(TIAddr{"device", -1}));
}

TEST(PresetDescription, tableQueries)
{
    const auto d = makeProcessorDescription();
    EXPECT_EQ(d->nMaxChildren("device", "output"), 6);
    EXPECT_EQ(d->nMaxChildren("speaker", "output"), 0);
    EXPECT_EQ(d->nMaxChildren("device", "eq"), 0);
    EXPECT_EQ(d->itemDescriptionByXmlTag("limiter"), nullptr);
    EXPECT_EQ(d->itemConnection("input", "eq").maxCount, 4);
    EXPECT_EQ(d->itemConnection("input", "eq").description, d->itemDescriptionByXmlTag("eq"));
    EXPECT_EQ(d->hardRangeForTag("gain"), std::make_pair(-40.0, 12.0));
    EXPECT_TRUE(d->hasRoutingMatrix());
    EXPECT_EQ(d->rootTag(), "configuration");
}

TEST(PresetDescription, definitionErrors)
{
    auto d = makeProcessorDescription();
    EXPECT_EQ(errorOf([&] { d->createTreeItemDescription("Gain", "gain", QMetaType::Int); }),
              "PresetDescriptionError in Processor: Duplicate definition of gain");
    EXPECT_EQ(errorOf([&] { d->connectTreeItemProperties("eq", "eq", 0, 1); }),
              "PresetDescriptionError in Processor: Can't connect eq to itself");
    EXPECT_EQ(errorOf([&] { d->connectTreeItemProperties("device", "limiter", 0, 1); }),
              "PresetDescriptionError in Processor: Can't add <child> limiter to <parent> device.");
    EXPECT_EQ(errorOf([&] { d->connectTreeItemProperties("limiter", "gain", 0, 1); }),
              "PresetDescriptionError in Processor: Can't add <child> gain to <parent> limiter.");
    EXPECT_EQ(errorOf([&] { d->inheritFrom(d.get()); }),
              "PresetDescriptionError in Processor: inheritFrom can't be called after "
              "descriptions are assigned");
    EXPECT_EQ(d->itemDescriptions().size(), 10); // no failing call changed the table
}

TEST(PresetDescription, inheritingSharesTheItemDescriptions)
{
    auto base = makeProcessorDescription();
    base->setHasRoutingMatrix(false);
    PresetDescription derived(nullptr);
    derived.setName("Derived");
    derived.inheritFrom(base.get());
    EXPECT_EQ(derived.rootTag(), "configuration");
    EXPECT_FALSE(derived.hasRoutingMatrix());
    EXPECT_EQ(derived.itemDescriptionByXmlTag("gain"), base->itemDescriptionByXmlTag("gain"));
    EXPECT_EQ(
        errorOf([&] { derived.createTreeItemDescription("Gain", "gain", QMetaType::Double); }),
        "PresetDescriptionError in Derived: Duplicate definition of gain");
    // The shared descriptions outlive the base.
    const TreeItemDescription *gain = derived.itemDescriptionByXmlTag("gain");
    base.reset();
    EXPECT_EQ(gain->maximum(), 12);
    derived.createTreeItemDescription("Delay", "delay", QMetaType::Double);
    derived.connectTreeItemProperties("output", "delay", 0, 1);
    EXPECT_TRUE(derived.hasAddress(TIAddr::fromString(u"/device/output[2]/delay")));
}

TEST(PresetDescription, defaultPresetNamePattern)
{
    struct Case
    {
        QString text;
        QString matched;
    };
    const Case cases[] = {
        {"A", "A"},
        {"Main L+R", "Main L+R"},
        {QString(22, u'x'), QString(22, u'x')},
        {QString(25, u'x'), QString(22, u'x')},
        {"  Sub  ", "Sub"},
        {QStringLiteral("Bühne"), QStringLiteral("Bühne")},
        {" ", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QRegularExpressionMatch m = PresetDescription::DefaultPresetNameRegExp.match(c.text);
        EXPECT_EQ(m.captured(0), c.matched);
    }
}
