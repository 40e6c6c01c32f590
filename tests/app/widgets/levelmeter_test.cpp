#include <app/widgets/levelmeter.h>

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A meter on a clock the test moves by hand.
class LevelMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.setClock([this] { return nowMs; });
        meter.setRange(-60.0, 0.0);
    }

    void tickAt(qint64 ms)
    {
        nowMs = ms;
        meter.redrawTick();
    }

    qint64 nowMs = 1000;
    Lzk::LevelMeter meter;
};

} // namespace

TEST_F(LevelMeterTest, fallsLinearlyFromTheLastRise)
{
    meter.setLevel(-30.0);
    EXPECT_DOUBLE_EQ(meter.level(), -30.0);
    nowMs += 50;
    meter.setLevel(-45.0); // a fall does not show at once
    EXPECT_DOUBLE_EQ(meter.level(), -30.0);
    tickAt(1100); // counted from the moment -30 was set: 0.012 dB per ms
    EXPECT_NEAR(meter.level(), -31.2, 1e-9);
    tickAt(1500);
    EXPECT_NEAR(meter.level(), -36.0, 1e-9);
    tickAt(10000);
    EXPECT_DOUBLE_EQ(meter.level(), -60.0);
}

TEST_F(LevelMeterTest, withoutHoldFollowsEveryValue)
{
    meter.setPeakHold(Lzk::LevelMeter::NoHold);
    meter.setLevel(-30.0);
    meter.setLevel(-45.0);
    EXPECT_DOUBLE_EQ(meter.level(), -45.0);
    tickAt(5000);
    EXPECT_DOUBLE_EQ(meter.level(), -45.0);
}

TEST_F(LevelMeterTest, fullScaleAlarmEndsAfterTwoSecondHold)
{
    meter.setLevel(0.0);
    EXPECT_TRUE(meter.isAlarmShown());
    tickAt(3000); // exactly 2000 ms: still held
    EXPECT_TRUE(meter.isAlarmShown());
    tickAt(3001);
    EXPECT_FALSE(meter.isAlarmShown());
    EXPECT_NEAR(meter.heldPeak(), 1.0 - 2001 * 0.0002, 1e-9);
}

TEST_F(LevelMeterTest, clipLatchHoldsTheAlarmUntilReset)
{
    meter.setPeakHold(Lzk::LevelMeter::HoldWithClipLatch);
    meter.setLevel(0.0);
    tickAt(10000);
    EXPECT_TRUE(meter.isAlarmShown());
    EXPECT_DOUBLE_EQ(meter.level(), -60.0);
    meter.reset();
    EXPECT_FALSE(meter.isAlarmShown());
}

TEST_F(LevelMeterTest, invertedRangeMakesTheLowEndFull)
{
    meter.setInverted(true);
    EXPECT_DOUBLE_EQ(meter.fullLevel(), -60.0);
    meter.setLevel(-60.0);
    EXPECT_TRUE(meter.isAlarmShown());
    EXPECT_DOUBLE_EQ(meter.level(), -60.0);
}

TEST_F(LevelMeterTest, timerRunsOnlyWhileShownAndEnabledAndShowingStartsEmpty)
{
    meter.resize(10, 100);
    meter.setLevel(-10.0);
    EXPECT_FALSE(meter.isRedrawTimerActive());
    meter.show();
    EXPECT_TRUE(meter.isRedrawTimerActive());
    EXPECT_DOUBLE_EQ(meter.level(), -60.0);
    meter.setEnabled(false);
    EXPECT_FALSE(meter.isRedrawTimerActive());
    meter.setEnabled(true);
    EXPECT_TRUE(meter.isRedrawTimerActive());
    meter.hide();
    EXPECT_FALSE(meter.isRedrawTimerActive());
}

TEST_F(LevelMeterTest, paintsBarFromTheEmptyEndAndAlarmBackground)
{
    meter.setColorScheme(Qt::green, Qt::green, Qt::green, 0.5);
    meter.setProperty("background", QBrush(Qt::black));
    meter.setProperty("backgroundAlarm", QBrush(Qt::blue));
    meter.resize(10, 100);
    meter.setLevel(-30.0); // half
    QImage image = meter.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 90), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::black));

    meter.setLevel(0.0);
    image = meter.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 50), QColor(Qt::green));

    meter.setLevel(-60.0);
    tickAt(100000); // decayed and hold expired
    meter.setLevel(-59.0);
    image = meter.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::black));

    meter.setPeakHold(Lzk::LevelMeter::HoldWithClipLatch);
    meter.setLevel(0.0);
    tickAt(200000);
    image = meter.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::blue)); // latched alarm, bar decayed
}
