#include <app/plots/pieplot.h>

#include <gtest/gtest.h>

#include <QImage>

#include <limits>
#include <numeric>

TEST(PiePlot, spansAddUpToTheFullCircleByLargestRemainder)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char *name;
        QList<double> values;
        QList<int> spans;
    } cases[] = {
        {"three equal", {1, 1, 1}, {1920, 1920, 1920}},
        {"seven equal", QList<double>(7, 2.5), {823, 823, 823, 823, 823, 823, 822}},
        {"zero and five", {0, 5}, {0, 5760}},
        {"all zero", {0, 0, 0}, {}},
        {"empty", {}, {}},
        {"negative and nan count as zero", {-3, 1, NaN, 1}, {0, 2880, 0, 2880}},
        {"largest remainders first", {1, 2, 4}, {823, 1646, 3291}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> spans = Lzk::PiePlot::spansFor(c.values);
        EXPECT_EQ(spans, c.spans);
        if (!spans.isEmpty()) {
            EXPECT_EQ(std::accumulate(spans.cbegin(), spans.cend(), 0), Lzk::PiePlot::FullCircle);
        }
    }
}

TEST(PiePlot, drawsUpToTheShorterOfValuesAndConfiguration)
{
    Lzk::PiePlot plot;
    plot.configurePie({{QBrush(Qt::red), QStringLiteral("a")},
                       {QBrush(Qt::green), QStringLiteral("b")},
                       {QBrush(Qt::blue), QStringLiteral("c")}});
    // New values start at 0: an empty pie.
    EXPECT_TRUE(plot.marker()->parts().isEmpty());

    plot.setValues({1, 3});
    ASSERT_EQ(plot.marker()->parts().size(), 2);
    EXPECT_EQ(plot.marker()->parts()[1].span, 4320);
    EXPECT_EQ(plot.marker()->parts()[1].brush, QBrush(Qt::green));

    plot.setValues({1, 1, 1, 1, 1});
    EXPECT_EQ(plot.marker()->parts().size(), 3);
    EXPECT_EQ(plot.marker()->parts()[0].span, 1920);
}

TEST(PiePlot, centresThePieInsideTheMargin)
{
    Lzk::PiePlot plot;
    plot.resize(400, 300);
    plot.updateMarkerGeometry();
    EXPECT_EQ(plot.marker()->diameter(), 280);
    EXPECT_EQ(plot.marker()->position(), QPoint(60, 10));

    plot.setSeparatorColor(Qt::white);
    EXPECT_EQ(plot.property("separatorColor").value<QColor>(), QColor(Qt::white));
}

TEST(PiePlot, firstSliceStartsAtTwelveOClockAndRunsClockwise)
{
    Lzk::PiePlot plot;
    plot.resize(200, 200);
    plot.configurePie({{QBrush(Qt::red), {}}, {QBrush(Qt::blue), {}}});
    plot.setValues({1, 3});
    plot.show();
    plot.replot();
    const QImage image = plot.grab().toImage();
    const QPoint centre = plot.canvas()->pos() + plot.marker()->position()
                          + QPoint(plot.marker()->diameter() / 2, plot.marker()->diameter() / 2);
    // A quarter for red: from 12 to 3 o'clock.
    EXPECT_EQ(image.pixelColor(centre + QPoint(30, -30)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(centre + QPoint(-30, -30)), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(centre + QPoint(30, 30)), QColor(Qt::blue));
}
