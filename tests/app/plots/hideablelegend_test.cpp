#include <app/plots/curveplot.h>
#include <app/plots/curveplotcurve.h>
#include <app/plots/hideablelegend.h>
#include <app/widgets/clickableicon.h>
#include <base/plot/plotlegenditem.h>

#include <gtest/gtest.h>

#include <QTest>

namespace {

using Change = std::pair<Lzk::PlotItem *, Lzk::PlotItem *>;

class HideableLegendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.resize(500, 300);
        a = plot.createCurve(QPen(Qt::red), QStringLiteral("alpha"));
        b = plot.createCurve(QPen(Qt::blue), QStringLiteral("beta"));
        QObject::connect(&legend,
                         &Lzk::HideableLegend::hoveredItemChanged,
                         &legend,
                         [this](Lzk::PlotItem *hovered, Lzk::PlotItem *unhovered) {
                             changes.append(Change(hovered, unhovered));
                         });
        plot.show();
        plot.replot();
    }

    QPoint centreOf(const Lzk::PlotItem *item) const
    {
        return legend.legendItem()->legendGeometries(item).value(0).center();
    }

    Lzk::CurvePlot plot{nullptr, QString(), QString()};
    Lzk::HideableLegend legend{&plot, true};
    Lzk::CurvePlotCurve *a = nullptr;
    Lzk::CurvePlotCurve *b = nullptr;
    QList<Change> changes;
};

} // namespace

TEST_F(HideableLegendTest, reportsTheHoveredEntryOnce)
{
    QTest::mouseMove(plot.canvas(), centreOf(a));
    QTest::mouseMove(plot.canvas(), centreOf(a) + QPoint(1, 0));
    QTest::mouseMove(plot.canvas(), centreOf(b));
    QTest::mouseMove(plot.canvas(), QPoint(plot.canvas()->width() - 5, 5));
    EXPECT_EQ(changes, (QList<Change>{{a, nullptr}, {b, a}, {nullptr, b}}));
}

TEST_F(HideableLegendTest, clickHidesTheLegendAndTheIconBringsItBack)
{
    QTest::mouseMove(plot.canvas(), centreOf(b));
    const QPoint inPlot = plot.canvas()->pos() + centreOf(a);
    QTest::mouseClick(&plot, Qt::LeftButton, {}, inPlot);
    EXPECT_FALSE(legend.legendItem()->isVisible());
    EXPECT_FALSE(legend.showIcon()->isHidden());
    EXPECT_EQ(changes.last(), Change(nullptr, b));

    // No hover tracking while hidden.
    const qsizetype before = changes.size();
    QTest::mouseMove(plot.canvas(), centreOf(a));
    EXPECT_EQ(changes.size(), before);

    QTest::mouseClick(legend.showIcon(), Qt::LeftButton);
    EXPECT_TRUE(legend.legendItem()->isVisible());
    EXPECT_TRUE(legend.showIcon()->isHidden());
}

TEST_F(HideableLegendTest, iconSitsTenPixelsFromBottomLeft)
{
    plot.resize(500, 400);
    QApplication::processEvents();
    const QWidget *icon = legend.showIcon();
    EXPECT_EQ(icon->pos(), QPoint(10, plot.canvas()->height() - icon->sizeHint().height() - 10));
    EXPECT_EQ(icon->sizeHint(), QSize(32, 32));
}

TEST(HideableLegend, owningLegendOnTheCanvasGoesWithThePlot)
{
    // The legend item is deleted once, by its owner, whether the plot auto-deletes or not.
    for (const bool autoDelete : {true, false}) {
        auto *plot = new Lzk::CurvePlot(nullptr, QString(), QString());
        plot->setAutoDelete(autoDelete);
        Lzk::CurvePlotCurve *curve = plot->createCurve(QPen(Qt::red), QStringLiteral("alpha"));
        auto *legend = new Lzk::HideableLegend(plot, true);
        EXPECT_EQ(legend->parent(), plot->canvas());
        EXPECT_EQ(plot->itemList(Lzk::PlotItem::Rtti_PlotLegend).size(), 1);
        delete plot;
        if (!autoDelete) {
            EXPECT_EQ(curve->plot(), nullptr);
            delete curve;
        }
    }
}
