#include "dsppresetdescription.h"

#include <base/dsp/filters/windowfunctions.h>
#include <base/presetdsp/crossoverconfigitem.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Lzk;

namespace {

class CrossoverConfigItemTest : public ::testing::Test
{
protected:
    CrossoverConfigItemTest()
        : m_description(makeDspPresetDescription())
        , m_preset(m_description.get())
    {}

    TreeItem *output() const { return m_preset.deviceItem()->child(u"output", 0); }

    std::unique_ptr<PresetDescription> m_description;
    DPreset m_preset;
};

} // namespace

TEST_F(CrossoverConfigItemTest, crossoverConfigTakesOnlyTheSettingsPresent)
{
    TreeItem *xfir = output()->createChild(u"crossover-fir");
    xfir->createChild(u"target-delay")->setData(2.5);
    CrossoverConfig expected;
    expected.targetDelay = 0.0025;
    EXPECT_EQ(buildCrossoverConfigFromItem(xfir), expected);

    addCrossoverFirSettings(xfir);
    xfir->child(u"smoothing-oct-fraction", 0)->setData(6);
    xfir->child(u"target-delay", 0)->setData(12.5);
    xfir->child(u"taps", 0)->setData(2048);
    xfir->child(u"equalize-measurement", 0)->setData(int(EqualizeMeasurement::FrOnly));
    xfir->child(u"target-spl", 0)->setData(96.5);
    xfir->child(u"low-pass-only", 0)->setData(true);
    xfir->child(u"ir-windowing", 0)->setData(int(IrWindowing::Off));
    xfir->child(u"use-optimizer", 0)->setData(true);
    const CrossoverConfig config = buildCrossoverConfigFromItem(xfir);
    EXPECT_DOUBLE_EQ(config.smoothingOctFraction, 6.0);
    EXPECT_DOUBLE_EQ(config.targetDelay, 0.0125);
    EXPECT_EQ(config.taps, 2048);
    EXPECT_EQ(config.equalizeMeasurement, EqualizeMeasurement::FrOnly);
    EXPECT_DOUBLE_EQ(config.targetSpl, 96.5);
    EXPECT_TRUE(config.lowPassOnly);
    EXPECT_FALSE(config.irWindowing);
    EXPECT_TRUE(config.irWindow.is_empty());
    EXPECT_TRUE(config.useOptimizer);

    xfir->child(u"ir-windowing", 0)->setData(int(IrWindowing::Automatic));
    EXPECT_TRUE(buildCrossoverConfigFromItem(xfir).irWindowing);
    EXPECT_TRUE(buildCrossoverConfigFromItem(xfir).irWindow.is_empty());
}

TEST_F(CrossoverConfigItemTest, manualWindowIsTaperedToTaps)
{
    TreeItem *xfir = output()->createChild(u"crossover-fir");
    addCrossoverFirSettings(xfir);
    xfir->child(u"taps", 0)->setData(300);
    xfir->child(u"ir-windowing", 0)->setData(int(IrWindowing::Manual));
    xfir->child(u"window-parameter", 0)->setData(0.25);
    xfir->child(u"window-parameter", 1)->setData(0.75);
    xfir->child(u"window-type", 0)->setData(int(WindowType::Planck));
    xfir->child(u"window-type", 1)->setData(int(WindowType::Tukey));

    const IRWindowInfo info = extractIRWindowInfoFromItem(xfir);
    EXPECT_TRUE(info.windowing);
    const arma::fvec expected
        = taperedWindow(300, WindowType::Planck, 0.25f, WindowType::Tukey, 0.75f);
    ASSERT_EQ(info.window.n_elem, 300u);
    EXPECT_TRUE(arma::approx_equal(info.window, expected, "absdiff", 0.0f));
    const CrossoverConfig config = buildCrossoverConfigFromItem(xfir);
    EXPECT_TRUE(config.irWindowing);
    EXPECT_TRUE(arma::approx_equal(config.irWindow, expected, "absdiff", 0.0f));

    // A manual window needs its taps.
    xfir->removeAllChildrenWithTag(u"taps");
    EXPECT_THROW(extractIRWindowInfoFromItem(xfir), ChildNotFoundError);
}

TEST(CrossoverConfigItem, crossoverSettingsOutOfRangeFail)
{
    // Integer items, so that values outside the enumerations can be stored.
    TreeItemDescription xfirDescription(
        QStringLiteral("Crossover FIR"), QStringLiteral("crossover-fir"), QMetaType::Void);
    std::vector<std::unique_ptr<TreeItemDescription>> children;
    for (const char *tag :
         {"ir-windowing", "equalize-measurement", "window-type", "window-parameter", "taps"}) {
        const QString name = QString::fromUtf8(tag);
        children.push_back(std::make_unique<TreeItemDescription>(name, name, QMetaType::Int));
        xfirDescription.addChildItem(children.back().get(), 2, 2);
    }
    TreeItem xfir(&xfirDescription, true, nullptr);
    xfir.child(u"taps", 0)->setData(64);
    xfir.child(u"ir-windowing", 0)->setData(2);

    const struct Case
    {
        const char *tag;
        int index;
        int value;
    } cases[] = {
        {"ir-windowing", 0, 3},
        {"ir-windowing", 0, -1},
        {"equalize-measurement", 0, 3},
        {"window-type", 1, 2},
        // Read as unsigned, -1 would ask for a window of four thousand million floats.
        {"taps", 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const QString tag = QString::fromUtf8(c.tag);
        const QVariant before = xfir.childData(tag, c.index);
        xfir.child(tag, c.index)->setData(c.value);
        try {
            buildCrossoverConfigFromItem(&xfir);
            ADD_FAILURE() << "no exception";
        } catch (const TreeItemDataOutOfRange &e) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral(" tag ") + tag)) << e.what();
        }
        xfir.child(tag, c.index)->setData(before);
    }
}
