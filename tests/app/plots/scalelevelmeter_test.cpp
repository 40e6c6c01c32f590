#include <app/plots/scalelevelmeter.h>
#include <base/plot/scalewidget.h>

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QSignalSpy>
#include <QTest>

TEST(ScaleLevelMeter, layoutFollowsOrientationAndSpacing)
{
    Lzk::ScaleLevelMeter meter;
    auto *box = qobject_cast<QBoxLayout *>(meter.layout());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemAt(0)->widget(), meter.scaleWidget());
    EXPECT_EQ(meter.scaleWidget()->alignment(), Lzk::ScaleDraw::LeftScale);

    meter.setSpacing(4);
    box = qobject_cast<QBoxLayout *>(meter.layout());
    ASSERT_EQ(box->count(), 4);
    EXPECT_TRUE(box->itemAt(0)->spacerItem());
    EXPECT_TRUE(box->itemAt(3)->spacerItem());
    EXPECT_EQ(box->spacing(), 4);

    meter.setOrientation(Qt::Horizontal);
    box = qobject_cast<QBoxLayout *>(meter.layout());
    EXPECT_EQ(box->direction(), QBoxLayout::TopToBottom);
    EXPECT_EQ(meter.scaleWidget()->alignment(), Lzk::ScaleDraw::TopScale);
}

TEST(ScaleLevelMeter, rangeGoesToMeterAndScale)
{
    Lzk::ScaleLevelMeter meter;
    meter.setRange(-60, 0, 6);
    EXPECT_EQ(meter.emptyLevel(), -60);
    EXPECT_EQ(meter.fullLevel(), 0);
    const Lzk::ScaleDiv &div = meter.scaleWidget()->scaleDiv();
    EXPECT_EQ(div.interval(), Lzk::Interval(-60, 0));
    EXPECT_LE(div.ticks(Lzk::ScaleDiv::MajorTick).size(), 7);
    EXPECT_EQ(div.ticks(Lzk::ScaleDiv::MajorTick).first(), -60);
    EXPECT_EQ(div.ticks(Lzk::ScaleDiv::MajorTick).last(), 0);
    meter.setLevel(-20);
    EXPECT_DOUBLE_EQ(meter.level(), -20);
}

TEST(ScaleLevelMeter, scaleEndsMeetTheBarAfterShow)
{
    Lzk::ScaleLevelMeter meter;
    meter.setRange(-60, 0, 6);
    meter.resize(60, 200);
    meter.show();
    const Lzk::ScaleWidget *scale = meter.scaleWidget();
    const QRect bar = meter.meter()->contentsRect().translated(meter.meter()->pos());
    const Lzk::ScaleMap &map = scale->scaleDraw()->scaleMap();
    // The 0 dB tick sits on the bar's top row, -60 dB on its bottom row.
    EXPECT_DOUBLE_EQ(map.transform(0) + scale->y(), bar.top());
    EXPECT_DOUBLE_EQ(map.transform(-60) + scale->y(), bar.bottom());
}

TEST(ScaleLevelMeter, leftReleaseEmitsClicked)
{
    Lzk::ScaleLevelMeter meter;
    meter.resize(60, 200);
    meter.show();
    QSignalSpy spy(&meter, &Lzk::ScaleLevelMeter::clicked);
    QTest::mouseClick(&meter, Qt::RightButton);
    EXPECT_EQ(spy.size(), 0);
    QTest::mouseClick(&meter, Qt::LeftButton);
    EXPECT_EQ(spy.size(), 1);
}
