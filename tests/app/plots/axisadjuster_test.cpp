#include <app/plots/axisadjuster.h>
#include <app/plots/curveplot.h>
#include <base/plot/scalewidget.h>

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>

TEST(AxisAdjuster, decimalsFollowTheStep)
{
    const struct
    {
        double step;
        int decimals;
    } cases[] = {{0.5, 1}, {0.1, 1}, {0.25, 1}, {1, 0}, {5, 0}, {10, 0}, {0.01, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        Lzk::CurvePlot plot(nullptr, {}, {});
        const Lzk::AxisAdjuster adjuster(Lzk::Plot::yLeft, -100, 100, c.step, &plot);
        EXPECT_EQ(adjuster.lowerBox()->decimals(), c.decimals);
        EXPECT_EQ(adjuster.upperBox()->singleStep(), c.step);
    }
}

TEST(AxisAdjuster, setIntervalEmitsOnceAndOnlyForNewValues)
{
    Lzk::CurvePlot plot(nullptr, {}, {});
    Lzk::AxisAdjuster adjuster(Lzk::Plot::yLeft, -100, 100, 1, &plot);
    QSignalSpy spy(&adjuster, &Lzk::AxisAdjuster::limitsChanged);
    adjuster.setInterval(Lzk::Interval(-40, 20));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), -40);
    EXPECT_EQ(spy.at(0).at(1).toDouble(), 20);
    adjuster.setInterval(Lzk::Interval(-40, 20));
    EXPECT_EQ(spy.size(), 1);
    // The limits stay one step apart.
    EXPECT_EQ(adjuster.lowerBox()->maximum(), 19);
    EXPECT_EQ(adjuster.upperBox()->minimum(), -39);
    adjuster.lowerBox()->setValue(50);
    EXPECT_EQ(adjuster.lowerBox()->value(), 19);
    EXPECT_EQ(spy.last().at(0).toDouble(), 19);
}

TEST(AxisAdjuster, clickOnTheAxisShowsTheBoxesWithTheCurrentRange)
{
    Lzk::CurvePlot plot(nullptr, {}, {});
    plot.resize(400, 300);
    plot.setAxisScale(Lzk::Plot::yLeft, -60, 10);
    plot.show();
    plot.replot();
    Lzk::AxisAdjuster adjuster(Lzk::Plot::yLeft, -100, 100, 1, &plot);
    Lzk::ScaleWidget *axis = plot.axisWidget(Lzk::Plot::yLeft);
    QTest::mouseClick(axis, Qt::LeftButton, {}, QPoint(axis->width() / 2, axis->height() / 2));
    EXPECT_TRUE(adjuster.lowerBox()->isVisible());
    EXPECT_EQ(adjuster.lowerBox()->value(), -60);
    EXPECT_EQ(adjuster.upperBox()->value(), 10);
    EXPECT_TRUE(axis->property("isEdited").toBool());
    EXPECT_EQ(adjuster.upperBox()->y(), 0);
    EXPECT_EQ(adjuster.lowerBox()->geometry().bottom(), axis->height() - 1);

    adjuster.forceClose();
    EXPECT_FALSE(adjuster.lowerBox()->isVisible());
    EXPECT_FALSE(axis->property("isEdited").toBool());
}

TEST(AxisAdjuster, boxesCloseWhenTheFocusLeavesThem)
{
    QWidget window;
    auto *plot = new Lzk::CurvePlot(&window, {}, {});
    plot->setGeometry(0, 0, 400, 300);
    auto *elsewhere = new QDoubleSpinBox(&window);
    elsewhere->move(0, 310);
    window.resize(400, 350);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Lzk::AxisAdjuster adjuster(Lzk::Plot::xBottom, 0, 1000, 10, plot);
    adjuster.setCmapLimitBoxesShown(true);
    adjuster.upperBox()->setFocus();
    adjuster.lowerBox()->setFocus(); // moving between the boxes keeps them open
    EXPECT_TRUE(adjuster.upperBox()->isVisible());
    elsewhere->setFocus();
    EXPECT_FALSE(adjuster.lowerBox()->isVisible());
    EXPECT_FALSE(adjuster.upperBox()->isVisible());
}
