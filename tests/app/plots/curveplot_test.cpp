#include <app/plots/curveplot.h>
#include <app/plots/curveplotcurve.h>
#include <app/plots/frequencyscaledivs.h>
#include <app/plots/frequencyscaledraw.h>
#include <app/plots/gappedqwtplotcurve.h>
#include <app/plots/stylableplotpicker.h>
#include <base/plot/legend.h>
#include <base/plot/scalemap.h>
#include <base/plot/scalewidget.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <limits>

using Lzk::ScaleDiv;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(FrequencyScaleDraw, labelsWholeKilohertzWithK)
{
    const struct
    {
        double value;
        const char *label;
    } cases[] = {
        {0, "0"},
        {20000, "20k"},
        {1000, "1k"},
        {1000.5, "1k"},
        {1000.0004, "1k"},
        {2500, "2500"},
        {500, "500"},
        {31.5, "31.5"},
        {-1000, "-1k"},
        {-1500, "-1500"},
        {24000, "24k"},
        {999.9, "999.9"},
    };
    const Lzk::FrequencyScaleDraw draw;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(draw.label(c.value).text(), QString::fromLatin1(c.label));
    }
}

TEST(FrequencyScaleDivs, fixedDivisions)
{
    const ScaleDiv full = Lzk::makeFrequencyScaleDiv();
    EXPECT_EQ(full.interval(), Lzk::Interval(20, 20000));
    EXPECT_TRUE(full.ticks(ScaleDiv::MinorTick).contains(20));
    EXPECT_TRUE(full.ticks(ScaleDiv::MajorTick).contains(20));
    EXPECT_EQ(full.ticks(ScaleDiv::MediumTick), (QList<double>{50, 500, 5000, 15000}));

    const ScaleDiv from100 = Lzk::makeFrequencyScaleDiv100Hz();
    EXPECT_EQ(from100.ticks(ScaleDiv::MajorTick), (QList<double>{100, 1000, 10000, 20000}));

    const ScaleDiv angle = Lzk::makeAngleScaleDiv();
    EXPECT_EQ(angle.ticks(ScaleDiv::MinorTick).size(), 37);
    EXPECT_EQ(angle.ticks(ScaleDiv::MajorTick), (QList<double>{-180, -90, 0, 90, 180}));
}

TEST(FrequencyScaleDivs, upToAnyMaximum)
{
    const struct
    {
        double fMax;
        QList<double> minor, medium, major;
    } cases[] = {
        {40, {30}, {}, {20, 40}},
        {20, {}, {}, {20, 20}},
        {20000,
         {30,  40,  60,  70,   80,   90,   200,  300,  400,  600,
          700, 800, 900, 2000, 3000, 4000, 6000, 7000, 8000, 9000},
         {50, 500, 5000},
         {20, 100, 1000, 10000, 20000}},
        {24000,
         {30,  40,  60,   70,   80,   90,   200,  300,  400,  600,  700,
          800, 900, 2000, 3000, 4000, 6000, 7000, 8000, 9000, 20000},
         {50, 500, 5000},
         {20, 100, 1000, 10000, 24000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fMax);
        const ScaleDiv div = Lzk::makeFrequencyScaleDivUpTo(c.fMax);
        EXPECT_EQ(div.interval(), Lzk::Interval(20, c.fMax));
        EXPECT_EQ(div.ticks(ScaleDiv::MinorTick), c.minor);
        EXPECT_EQ(div.ticks(ScaleDiv::MediumTick), c.medium);
        EXPECT_EQ(div.ticks(ScaleDiv::MajorTick), c.major);
    }
}

TEST(CurvePlot, defaultFrequencyVectorRunsLogSpacedOverTheAudioBand)
{
    const QList<double> &f = Lzk::CurvePlot::DefaultFrequencyVector;
    ASSERT_EQ(f.size(), 1000);
    EXPECT_NEAR(f.first(), 20, 1e-9);
    EXPECT_NEAR(f.last(), 20000, 1e-6);
    EXPECT_NEAR(f[1] / f[0], f[999] / f[998], 1e-9);
}

TEST(CurvePlot, hiddenCurveLeavesTheLegend)
{
    Lzk::CurvePlot plot(nullptr, QStringLiteral("Frequency"), QStringLiteral("Level"));
    auto *legend = new Lzk::Legend;
    plot.insertLegend(legend);
    Lzk::CurvePlotCurve *a = plot.createCurve(QPen(Qt::red), QStringLiteral("A"));
    plot.createCurve(QPen(Qt::blue), QStringLiteral("B"));
    ASSERT_EQ(legend->entryTitles(), (QStringList{"A", "B"}));
    EXPECT_TRUE(a->legendData().value(0).showLine);

    a->hide();
    EXPECT_EQ(legend->entryTitles(), QStringList{"B"});
    a->show();
    EXPECT_EQ(legend->entryTitles().size(), 2);
    EXPECT_TRUE(legend->entryTitles().contains("A"));
    EXPECT_EQ(plot.axisWidget(Lzk::Plot::xBottom)->title(), QStringLiteral("Frequency"));
    EXPECT_EQ(plot.gridColor(), QColor(100, 100, 100, 50));
    plot.setGridColor(Qt::green);
    EXPECT_EQ(plot.property("gridColor").value<QColor>(), QColor(Qt::green));
}

TEST(CurvePlot, pointFromMouseEventMapsThroughTheCanvas)
{
    Lzk::CurvePlot plot(nullptr, {}, {});
    plot.resize(400, 300);
    plot.setAxisScale(Lzk::Plot::xBottom, 0, 100);
    plot.setAxisScale(Lzk::Plot::yLeft, -50, 50);
    plot.replot();
    const QWidget *canvas = plot.canvas();
    const QPointF inPlot = canvas->pos() + QPointF(canvas->width() - 1, 0);
    const QMouseEvent event(
        QEvent::MouseMove, inPlot, inPlot, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    const QPointF p = plot.pointFromMouseEvent(&event);
    EXPECT_NEAR(p.x(), 100, 1e-9);
    EXPECT_NEAR(p.y(), 50, 1e-9);
}

// How the runs are split is the plot layer's own (tested with it); here the gapped curve's
// bounds and its pixels.
TEST(GappedQwtPlotCurve, boundsIgnoreTheGaps)
{
    Lzk::GappedQwtPlotCurve onlyGaps;
    onlyGaps.setGappedSamples({{1, NaN}, {500, NaN}});
    EXPECT_EQ(onlyGaps.boundingRect(), QRectF(1, 1, -2, -2));
    Lzk::GappedQwtPlotCurve some;
    some.setGappedSamples({{1, 1}, {500, NaN}, {3, 4}});
    EXPECT_EQ(some.boundingRect(), QRectF(QPointF(1, 1), QPointF(3, 4)));
}

TEST(GappedQwtPlotCurve, firstPointAloneLeavesNoPixels)
{
    Lzk::CurvePlot plot(nullptr, {}, {});
    plot.resize(300, 200);
    plot.setAxisScale(Lzk::Plot::xBottom, 0, 5);
    plot.setAxisScale(Lzk::Plot::yLeft, 0, 5);
    auto *curve = new Lzk::GappedQwtPlotCurve;
    curve->setPen(QPen(Qt::red, 3));
    curve->attach(&plot);
    curve->setGappedSamples({{1, 1}, {2, NaN}, {3, 3}, {4, 4}});
    plot.replot();
    const QImage image = plot.canvas()->grab().toImage();
    const auto pixelAt = [&](double x, double y) {
        return image.pixelColor(int(std::round(plot.transform(Lzk::Plot::xBottom, x))),
                                int(std::round(plot.transform(Lzk::Plot::yLeft, y))));
    };
    EXPECT_EQ(pixelAt(3.5, 3.5), QColor(Qt::red));
    EXPECT_NE(pixelAt(1, 1), QColor(Qt::red));
    EXPECT_NE(pixelAt(2, 2), QColor(Qt::red));
}

namespace {

class CoordinatePicker : public Lzk::StylablePlotPicker
{
public:
    explicit CoordinatePicker(Lzk::Plot *plot)
        : StylablePlotPicker(plot)
    {
        setTextColor(Qt::yellow);
        setBackground(QColor(Qt::black));
    }

    QString trackerString(const QPointF &position) const override
    {
        return QStringLiteral("%1 Hz").arg(std::round(position.x()));
    }

    Lzk::PlotText text(const QPoint &p) const { return trackerText(p); }
};

} // namespace

TEST(StylablePlotPicker, trackerTextComesFromTheSubclassInItsColours)
{
    Lzk::CurvePlot plot(nullptr, {}, {});
    plot.resize(400, 300);
    plot.setAxisScale(Lzk::Plot::xBottom, 0, 1000);
    plot.show();
    plot.replot();
    CoordinatePicker picker(&plot);
    EXPECT_EQ(picker.trackerMode(), Lzk::PlotPicker::AlwaysOn);
    const int x = int(std::round(plot.transform(Lzk::Plot::xBottom, 500)));
    const Lzk::PlotText text = picker.text(QPoint(x, 10));
    EXPECT_EQ(text.text(), QStringLiteral("500 Hz"));
    EXPECT_EQ(text.color(), QColor(Qt::yellow));
    EXPECT_EQ(text.backgroundBrush().color(), QColor(Qt::black));

    QTest::mouseMove(plot.canvas(), QPoint(x, 50));
    EXPECT_EQ(picker.trackerPosition(), QPoint(x, 50));
    EXPECT_FALSE(picker.trackerRect(plot.font()).isEmpty());
}
