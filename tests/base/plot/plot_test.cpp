#include <base/plot/legend.h>
#include <base/plot/plot.h>
#include <base/plot/plotcurve.h>
#include <base/plot/plotlegenditem.h>
#include <base/plot/scaleengine.h>
#include <base/plot/scalewidget.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <tests/support/logcapture.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Records the runs the curve hands to its line drawing.
class RunRecordingCurve : public Lzk::PlotCurve
{
public:
    mutable QList<std::pair<qsizetype, qsizetype>> runs;

protected:
    void drawLines(QPainter *painter,
                   const Lzk::ScaleMap &xMap,
                   const Lzk::ScaleMap &yMap,
                   const QRectF &canvasRect,
                   qsizetype from,
                   qsizetype to) const override
    {
        runs.append({from, to});
        PlotCurve::drawLines(painter, xMap, yMap, canvasRect, from, to);
    }
};

QList<std::pair<qsizetype, qsizetype>> runsOf(const QList<QPointF> &samples)
{
    RunRecordingCurve curve;
    curve.setSamples(samples);
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    Lzk::ScaleMap map;
    map.setScaleInterval(0, 10);
    map.setPaintInterval(0, 100);
    curve.draw(&painter, map, map, QRectF(0, 0, 100, 100));
    return curve.runs;
}

QImage canvasImage(const Lzk::Plot &plot)
{
    return plot.canvas()->grab().toImage();
}

int countPixels(const QImage &image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    }
    return n;
}

} // namespace

TEST(PlotCurve, breaksAtNaNAndInfiniteSamples)
{
    using Runs = QList<std::pair<qsizetype, qsizetype>>;
    struct Case
    {
        const char *name;
        QList<QPointF> samples;
        Runs runs;
    };
    const Case cases[] = {
        {"nan in y", {{1, 1}, {2, NaN}, {3, 3}, {4, 4}}, {{0, 0}, {2, 3}}},
        {"two gaps", {{1, 1}, {2, NaN}, {3, NaN}, {4, 4}, {5, 5}}, {{0, 0}, {3, 4}}},
        {"last sample missing", {{1, 1}, {2, 2}, {3, NaN}}, {{0, 1}}},
        {"infinite y and nan x",
         {{1, 1}, {2, Inf}, {3, 3}, {NaN, 4}, {5, 5}, {6, 6}},
         {{0, 0}, {2, 2}, {4, 5}}},
        {"nothing valid", {{1, NaN}, {2, -Inf}}, {}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runsOf(c.samples), c.runs);
    }
}

TEST(PlotCurve, seriesWithoutValidSamplesDrawsNothingAndIsIgnoredByAutoscale)
{
    Lzk::Plot plot;
    plot.resize(300, 200);
    auto *valid = new Lzk::PlotCurve;
    valid->setSamples({{1, 1}, {2, Inf}, {3, NaN}, {4, 5}});
    valid->attach(&plot);
    auto *invalid = new Lzk::PlotCurve;
    invalid->setPen(QPen(Qt::red, 3));
    invalid->setSamples({{-100, NaN}, {100, NaN}});
    invalid->attach(&plot);
    plot.replot();

    EXPECT_EQ(plot.axisInterval(Lzk::Plot::yLeft), Lzk::Interval(1, 5));
    EXPECT_EQ(plot.axisInterval(Lzk::Plot::xBottom), Lzk::Interval(1, 4));
    EXPECT_EQ(invalid->boundingRect(), QRectF(1, 1, -2, -2));
    EXPECT_EQ(countPixels(canvasImage(plot), QColor(Qt::red)), 0);
}

TEST(PlotCurve, drawsItsPenBetweenValidSamples)
{
    Lzk::Plot plot;
    plot.resize(300, 200);
    plot.setAxisScale(Lzk::Plot::xBottom, 0, 10);
    plot.setAxisScale(Lzk::Plot::yLeft, 0, 10);
    auto *curve = new Lzk::PlotCurve;
    curve->setPen(QPen(Qt::red, 3));
    // A horizontal line at 5 from 1 to 4, a gap, then 6 to 9.
    curve->setSamples({{1, 5}, {4, 5}, {5, NaN}, {6, 5}, {9, 5}});
    curve->attach(&plot);
    plot.replot();

    const QImage image = canvasImage(plot);
    const int y = int(std::round(plot.transform(Lzk::Plot::yLeft, 5)));
    const auto redAt = [&](double x) {
        return image.pixelColor(int(std::round(plot.transform(Lzk::Plot::xBottom, x))), y)
               == QColor(Qt::red);
    };
    EXPECT_TRUE(redAt(2.5));
    EXPECT_TRUE(redAt(7.5));
    EXPECT_FALSE(redAt(5.0));
}

TEST(Plot, logAxisKeepsLastValidRangeAndWarns)
{
    Lzk::Plot plot;
    plot.setAxisScaleEngine(Lzk::Plot::xBottom, std::make_unique<Lzk::LogScaleEngine>());
    plot.setAxisScale(Lzk::Plot::xBottom, 20, 20000);
    plot.replot();
    ASSERT_EQ(plot.axisInterval(Lzk::Plot::xBottom), Lzk::Interval(20, 20000));

    for (const auto &[lo, hi] : {std::pair{0.0, 100.0}, {-5.0, 5.0}, {10.0, NaN}}) {
        SCOPED_TRACE(testing::Message() << lo << " .. " << hi);
        ZkTest::LogCapture log;
        plot.setAxisScale(Lzk::Plot::xBottom, lo, hi);
        plot.replot();
        EXPECT_EQ(plot.axisInterval(Lzk::Plot::xBottom), Lzk::Interval(20, 20000));
        EXPECT_EQ(log.warnings().size(), 1);
    }
    // The map stays finite where the refused range would have produced log(0).
    EXPECT_NEAR(plot.invTransform(Lzk::Plot::xBottom, plot.transform(Lzk::Plot::xBottom, 1000)),
                1000,
                1e-6);
}

TEST(Plot, axesLineUpWithTheCanvas)
{
    Lzk::Plot plot;
    plot.resize(400, 300);
    plot.setAxisScale(Lzk::Plot::xBottom, 0, 100);
    plot.setAxisScale(Lzk::Plot::yLeft, -60, 0);
    plot.replot();
    const QWidget *canvas = plot.canvas();
    const Lzk::ScaleWidget *bottom = plot.axisWidget(Lzk::Plot::xBottom);
    const Lzk::ScaleWidget *left = plot.axisWidget(Lzk::Plot::yLeft);
    // Ticks on the scales sit on the same pixels as the values on the canvas.
    for (const double x : {0.0, 37.0, 100.0}) {
        EXPECT_DOUBLE_EQ(bottom->scaleDraw()->scaleMap().transform(x) + bottom->x(),
                         plot.transform(Lzk::Plot::xBottom, x) + canvas->x());
    }
    for (const double y : {-60.0, -12.5, 0.0}) {
        EXPECT_DOUBLE_EQ(left->scaleDraw()->scaleMap().transform(y) + left->y(),
                         plot.transform(Lzk::Plot::yLeft, y) + canvas->y());
    }
    EXPECT_EQ(left->x() + left->width(), canvas->x());
    EXPECT_EQ(bottom->y(), canvas->y() + canvas->height());
    EXPECT_DOUBLE_EQ(plot.transform(Lzk::Plot::xBottom, 0), 0);
    EXPECT_DOUBLE_EQ(plot.transform(Lzk::Plot::xBottom, 100), canvas->width() - 1);
    EXPECT_DOUBLE_EQ(plot.transform(Lzk::Plot::yLeft, 0), 0);
}

TEST(Plot, legendFollowsAttachedItemsAndTheirAttribute)
{
    Lzk::Plot plot;
    auto *legend = new Lzk::Legend;
    plot.insertLegend(legend);
    auto *a = new Lzk::PlotCurve(QStringLiteral("A"));
    auto *b = new Lzk::PlotCurve(QStringLiteral("B"));
    a->attach(&plot);
    b->attach(&plot);
    EXPECT_EQ(legend->entryTitles(), (QStringList{"A", "B"}));
    a->setItemAttribute(Lzk::PlotItem::Legend, false);
    EXPECT_EQ(legend->entryTitles(), QStringList{"B"});
    a->setItemAttribute(Lzk::PlotItem::Legend, true);
    b->setTitle(QStringLiteral("B2"));
    EXPECT_EQ(legend->entryTitles(), (QStringList{"B2", "A"}));
    delete b;
    EXPECT_EQ(legend->entryTitles(), QStringList{"A"});
    EXPECT_EQ(plot.itemList().size(), 1);
}

TEST(PlotLegendItem, laysOutEntriesInColumnsAtTheChosenCorner)
{
    Lzk::Plot plot;
    plot.resize(500, 300);
    plot.replot();
    auto *legendItem = new Lzk::PlotLegendItem;
    legendItem->attach(&plot);
    legendItem->setAlignmentInCanvas(Qt::AlignBottom | Qt::AlignLeft);
    legendItem->setMaxColumns(2);
    QList<Lzk::PlotCurve *> curves;
    for (const char *title : {"one", "two", "three"}) {
        curves.append(new Lzk::PlotCurve(QString::fromLatin1(title)));
        curves.last()->attach(&plot);
    }
    const QRect canvas = plot.canvas()->contentsRect();
    const QRect frame = legendItem->geometry(canvas);
    EXPECT_EQ(frame.left(), canvas.left() + Lzk::PlotLegendItem::BorderDistance);
    EXPECT_EQ(frame.bottom(), canvas.bottom() - Lzk::PlotLegendItem::BorderDistance);

    const QRect one = legendItem->legendGeometries(curves[0]).value(0);
    const QRect two = legendItem->legendGeometries(curves[1]).value(0);
    const QRect three = legendItem->legendGeometries(curves[2]).value(0);
    EXPECT_EQ(one.top(), two.top());
    EXPECT_LT(one.right(), two.left());
    EXPECT_EQ(three.left(), one.left());
    EXPECT_GT(three.top(), one.bottom());
    EXPECT_TRUE(frame.contains(three));
    EXPECT_TRUE(legendItem->legendGeometries(legendItem).isEmpty());
}
