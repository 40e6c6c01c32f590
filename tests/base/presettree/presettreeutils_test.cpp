#include "shippeddescription.h"

#include <base/presetdsp/filteritems.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presettreeutils.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

using namespace Lzk;

namespace {

// Outputs of ZPR developer presets carry EQs (0..20), filters (0..3) with orders, a crossover
// FIR with taps and two band limiters (2..2, each with one EQ).
class PresetTreeUtils : public ShippedZprPresetTest
{
protected:
    void SetUp() override { m_preset = std::make_unique<DPreset>(s_description.get()); }

    TreeItem *output(int i = 0) const { return m_preset->itemForAddress({"device", "output", i}); }
    std::unique_ptr<DPreset> m_preset;
};

} // namespace

TEST(PresetTreeUtilsConstants, eqTagsAndTypes)
{
    EXPECT_EQ(EqTags, (QStringList{"eqtype", "frequency", "gain", "quality", "active"}));
    EXPECT_EQ(FilterTags,
              (QStringList{"characteristic", "filtertype", "frequency", "order", "active"}));
    EXPECT_EQ(EqTypesWithGain, (QList<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(EqTypesWithQ, (QList<int>{1, 3, 4, 6, 8, 10}));
}

TEST_F(PresetTreeUtils, parallelResources)
{
    m_preset->setNChildren({"device"}, "output", 3);
    const QList<TreeItem *> outputs = m_preset->deviceItem()->childrenByXmlTag(u"output");
    const QList<int> costs{3, 5, 2};
    const auto cost = [&](const TreeItem *item) { return costs.at(item->position()); };
    EXPECT_EQ(countParallelResources(outputs, {{0, 1}, {2}}, cost), 7);
    EXPECT_EQ(countParallelResources(outputs, {}, cost), 0);
    EXPECT_EQ(countParallelResources(outputs, {{}, {1}}, cost), 5);
    EXPECT_EQ(countParallelResources(outputs, {{0, 1, 2}}, [](const TreeItem *) { return -4; }), 0);
}

TEST_F(PresetTreeUtils, channelCounters)
{
    TreeItem *out = output();
    out->resizeChildArray(QStringLiteral("eq"), 3);
    out->resizeChildArray(QStringLiteral("filter"), 2);
    const QList<TreeItem *> eqs = out->childrenByXmlTag(u"eq");
    eqs.at(0)->setChildData(u"active", true);
    eqs.at(2)->setChildData(u"active", true);
    const QList<TreeItem *> filters = out->childrenByXmlTag(u"filter");
    filters.at(0)->setChildData(u"active", true);
    filters.at(0)->setChildData(u"order", 4);
    filters.at(1)->setChildData(u"order", 8);
    EXPECT_EQ(nBiquadsForChannel(out), 4);
    filters.at(1)->setChildData(u"active", true);
    EXPECT_EQ(nBiquadsForChannel(out), 8);

    TreeItem *fir = out->child(u"crossover-fir", 0);
    fir->setChildData(u"taps", 1024);
    EXPECT_EQ(nTaps(out), 0);
    fir->setChildData(u"active", true);
    EXPECT_EQ(nTaps(out), 1024);
    EXPECT_EQ(nActiveAutoEqsForChannel(out), 0);

    m_preset->setNChildren({"device"}, "output", 2);
    output(1)->setChildData(u"delay", 48);
    output(0)->setChildData(u"delay", 2);
    const QList<TreeItem *> outputs = m_preset->deviceItem()->childrenByXmlTag(u"output");
    EXPECT_EQ(countDelaySamples(outputs), 50);
    EXPECT_TRUE(noneActive({}));
    EXPECT_FALSE(noneActive(eqs));
    EXPECT_TRUE(noneActive({eqs.at(1)}));
}

TEST_F(PresetTreeUtils, biquadParamsOfEqItems)
{
    TreeItem *out = output();
    out->resizeChildArray(QStringLiteral("eq"), 2);
    const QList<TreeItem *> eqs = out->childrenByXmlTag(u"eq");
    const BiquadParamExt written{BiquadParam{250.0, Eqtype::LowShelf12, 1.5, -4.5}, true};
    writeBiquadParamExtToItem(written, eqs.at(1));
    EXPECT_EQ(toBiquadParamExt(eqs.at(1)), written);
    const std::vector<BiquadParamExt> all = toBiquadParamExts(out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at(1), written);
    EXPECT_EQ(all.at(0).first.type, Eqtype::Bell);
    EXPECT_FALSE(all.at(0).second);

    EXPECT_FALSE(areEqsIdentical(eqs.at(0), eqs.at(1)));
    copyChildValue(eqs.at(1), eqs.at(0), QStringLiteral("eqtype"));
    writeBiquadParamExtToItem(written, eqs.at(0));
    EXPECT_TRUE(areEqsIdentical(eqs.at(0), eqs.at(1)));
}

// A newer definition may list more EQ types than the biquad parameters know.
TEST(PresetTreeUtilsBiquads, eqTypeBeyondTheKnownTypesIsRefused)
{
    PresetDescription d(nullptr);
    d.createTreeItemDescription("EQ", "eq", QMetaType::Void);
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names.append(QStringLiteral("type %1").arg(i));
    d.createTreeItemDescription("Type", "eqtype", TreeItemDescription::EnumerationType)
        ->setValueList(names, {});
    for (const char *tag : {"frequency", "gain", "quality"})
        d.createTreeItemDescription(tag, tag, QMetaType::Double);
    d.createTreeItemDescription("Active", "active", QMetaType::Bool);
    for (const char *tag : {"eqtype", "frequency", "gain", "quality", "active"})
        d.connectTreeItemProperties("eq", tag, 1, 1);
    TreeItem eq(d.itemDescriptionByXmlTag("eq"), true, nullptr);
    eq.setChildData(u"eqtype", 10);
    EXPECT_EQ(toBiquadParamExt(&eq).first.type, Eqtype::Allpass12);
    eq.setChildData(u"eqtype", 11);
    try {
        toBiquadParamExt(&eq);
        ADD_FAILURE() << "no error";
    } catch (const TreeItemDataOutOfRange &e) {
        EXPECT_EQ(e.message(), "Illegal value 11 on item of tag eqtype");
    }
}

TEST_F(PresetTreeUtils, meaningfulEqValues)
{
    TreeItem *out = output();
    out->resizeChildArray(QStringLiteral("eq"), 1);
    TreeItem *eq = out->child(u"eq", 0);
    struct Case
    {
        int type;
        const char *tag;
        bool meaningful;
    };
    const Case cases[] = {
        {4, "quality", true},
        {5, "quality", false},
        {3, "gain", false},
        {4, "gain", true},
        {3, "quality", true},
        {0, "frequency", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.tag);
        eq->setChildData(u"eqtype", c.type);
        EXPECT_EQ(isEqValueMeaningful(eq->child(QString::fromLatin1(c.tag), 0)), c.meaningful);
    }
    EXPECT_TRUE(isEqValueMeaningful(out->child(u"gain", 0)));
}

TEST_F(PresetTreeUtils, activatingChildren)
{
    // Band limiters hold exactly two, each with an "active" flag.
    TreeItem *out = output();
    setNActiveChildItems(out, QStringLiteral("band-peaklimiter"), 1);
    const QList<TreeItem *> limiters = out->childrenByXmlTag(u"band-peaklimiter");
    ASSERT_EQ(limiters.size(), 2);
    EXPECT_TRUE(limiters.at(0)->childData(u"active", 0).toBool());
    EXPECT_FALSE(limiters.at(1)->childData(u"active", 0).toBool());

    setNActiveChildItems(out, QStringLiteral("eq"), 6);
    const QList<TreeItem *> eqs = out->childrenByXmlTag(u"eq");
    EXPECT_EQ(eqs.size(), 6);
    EXPECT_TRUE(std::all_of(eqs.cbegin(), eqs.cend(), [](const TreeItem *eq) {
        return eq->childData(u"active", 0).toBool();
    }));
    EXPECT_THROW(setNActiveChildItems(out, QStringLiteral("eq"), 21), IllegalChildArraySizeError);
    // Inputs have no "active" child to fall back on below the minimum.
    EXPECT_THROW(setNActiveChildItems(m_preset->deviceItem(), QStringLiteral("input"), 0),
                 IllegalChildArraySizeError);
    setNActiveChildItems(m_preset->deviceItem(), QStringLiteral("xover-lock"), 0);
}

TEST_F(PresetTreeUtils, subtreeComparisonFilterRepairAndPrint)
{
    m_preset->setNChildren({"device"}, "output", 2);
    EXPECT_TRUE(areValuesIdentical(output(0), output(1)));
    const std::unique_ptr<TreeItem> copy = output(0)->clone();
    output(0)->resizeChildArray(QStringLiteral("eq"), 1);
    EXPECT_FALSE(areValuesIdentical(output(0), output(1)));
    EXPECT_TRUE(areValuesIdentical(copy.get(), output(1)));

    const QList<TreeItem *> eqs = filterSubtree(
        m_preset->deviceItem(), [](const TreeItem *item) { return item->xmlTag() == u"eq"; });
    // The output's own EQ, then the one of each band limiter, in pre-order.
    EXPECT_EQ(eqs.size(), 1 + 4 + 4);
    EXPECT_EQ(std::count_if(eqs.cbegin(),
                            eqs.cend(),
                            [&](const TreeItem *eq) { return eq->parentItem() == output(0); }),
              1);

    // Stored past the hard range (raw write), then repaired by clamping.
    TreeItem *gain = output(1)->child(u"gain", 0);
    m_preset->writeValuesRaw(TIBAddr{"device", "output", 1, "gain"}, 35.0);
    m_preset->writeValuesRaw(TIBAddr{"device", "name"}, QStringLiteral("bad\u0001name"));
    EXPECT_FALSE(gain->hasLegalValue());
    repairRangeViolations(m_preset->deviceItem());
    EXPECT_EQ(gain->value(), QVariant(20.0));
    EXPECT_EQ(m_preset->readValue({"device", "name"}), QVariant("bad?name"));

    EXPECT_EQ(printTreeContent(gain), "gain: 20");
    EXPECT_EQ(printTreeContent(output(0)->child(u"band-rmslimiter", 0)->child(u"eq", 0)),
              "eq(eqtype: 4, frequency: 1000, gain: 0, quality: 0.7, active: false, "
              "is-special: false)");
}

// An index outside a value list cannot be cleaned; it stays, and the walk goes on.
TEST(PresetTreeUtilsRepair, unrepairableValueStaysAndLaterItemsAreRepaired)
{
    TreeItemDescription channel("Channel", "channel", QMetaType::Void);
    TreeItemDescription rate("Rate", "samplerate", QMetaType::Int);
    rate.setValueList({"44100", "48000"}, {});
    TreeItemDescription gain("Gain", "gain", QMetaType::Double);
    gain.setTransformFactor(10);
    gain.setMinimum(-40);
    gain.setMaximum(12);
    channel.addChildItem(&rate, 1, 1);
    channel.addChildItem(&gain, 1, 1);
    TreeItem root(&channel, true, nullptr);
    TreeItem *rateItem = root.child(u"samplerate", 0);
    TreeItem *gainItem = root.child(u"gain", 0);
    ASSERT_TRUE(rateItem->setDataFromBinaryImported(5));
    gainItem->setData(35.0);
    ASSERT_FALSE(gainItem->hasLegalValue());

    EXPECT_NO_THROW(repairRangeViolations(&root));
    EXPECT_FALSE(rateItem->value().isValid());
    EXPECT_EQ(gainItem->value(), QVariant(12.0));
}

TEST(PresetTreeUtilsRounding, roundsToTheDeviceGrid)
{
    TreeItemDescription gain("Gain", "gain", QMetaType::Double);
    gain.setTransformFactor(10);
    gain.setTransformOffset(800);
    EXPECT_DOUBLE_EQ(roundToItemAccuracy(-3.04, &gain), -3.0);
    EXPECT_DOUBLE_EQ(roundToItemAccuracy(-3.06, &gain), -3.1);
    TreeItemDescription delay("Delay", "delay", QMetaType::Int);
    EXPECT_DOUBLE_EQ(roundToItemAccuracy(2.5, &delay), 3.0);
}
