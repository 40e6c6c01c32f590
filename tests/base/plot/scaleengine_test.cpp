#include <base/plot/scaleengine.h>
#include <base/plot/scalemap.h>

#include <gtest/gtest.h>

using Lzk::ScaleDiv;

TEST(LinearScaleEngine, dividesIntoOneTwoFiveSteps)
{
    struct Case
    {
        double lo, hi;
        int maxMajor;
        QList<double> major;
    };
    const Case cases[] = {
        {-60, 0, 6, {-60, -50, -40, -30, -20, -10, 0}},
        {-60, 0, 3, {-60, -40, -20, 0}},
        {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
        {3, 97, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {10, -10, 2, {-10, 0, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " / " << c.maxMajor);
        const ScaleDiv div = Lzk::LinearScaleEngine().divideScale(c.lo, c.hi, c.maxMajor, 5);
        const QList<double> major = div.ticks(ScaleDiv::MajorTick);
        ASSERT_EQ(major.size(), c.major.size());
        for (int i = 0; i < major.size(); ++i)
            EXPECT_NEAR(major[i], c.major[i], 1e-9);
        EXPECT_EQ(div.lowerBound(), c.lo);
        EXPECT_EQ(div.upperBound(), c.hi);
    }
}

TEST(LinearScaleEngine, putsMinorTicksBetweenMajorsAndTheMiddleOneAsMedium)
{
    // Step 10 with at most 5 minor steps: minor step 2, so 4 inner ticks and no middle one;
    // step 20 with 4 parts of 5 gives 3 inner ticks, the middle one medium.
    const ScaleDiv ten = Lzk::LinearScaleEngine().divideScale(0, 20, 2, 5);
    EXPECT_EQ(ten.ticks(ScaleDiv::MinorTick), (QList<double>{2, 4, 6, 8, 12, 14, 16, 18}));
    EXPECT_TRUE(ten.ticks(ScaleDiv::MediumTick).isEmpty());

    const ScaleDiv twenty = Lzk::LinearScaleEngine().divideScale(0, 40, 2, 4);
    EXPECT_EQ(twenty.ticks(ScaleDiv::MediumTick), (QList<double>{10, 30}));
    EXPECT_EQ(twenty.ticks(ScaleDiv::MinorTick), (QList<double>{5, 15, 25, 35}));
}

TEST(LogScaleEngine, majorsOnDecadesMinorsOnMultiples)
{
    const Lzk::LogScaleEngine engine;
    const ScaleDiv div = engine.divideScale(20, 20000, 8, 9);
    EXPECT_EQ(div.ticks(ScaleDiv::MajorTick), (QList<double>{100, 1000, 10000}));
    const QList<double> minor = div.ticks(ScaleDiv::MinorTick);
    EXPECT_DOUBLE_EQ(minor.first(), 20);
    EXPECT_DOUBLE_EQ(minor.last(), 20000);
    EXPECT_TRUE(minor.contains(500));
    EXPECT_FALSE(minor.contains(100));
}

TEST(LogScaleEngine, refusesRangesThatAreNotPositive)
{
    const Lzk::LogScaleEngine engine;
    EXPECT_TRUE(engine.accepts(1e-3, 1e3));
    EXPECT_FALSE(engine.accepts(0, 100));
    EXPECT_FALSE(engine.accepts(-10, 100));
    EXPECT_FALSE(engine.accepts(1, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(engine.divideScale(-1, 100, 8, 5).ticks(ScaleDiv::MajorTick).isEmpty());
}

TEST(ScaleMap, mapsLinearAndLogRoundTrip)
{
    Lzk::ScaleMap map;
    map.setScaleInterval(20, 20000);
    map.setPaintInterval(0, 300);
    map.setTransformation(Lzk::ScaleMap::Transformation::Log10);
    EXPECT_NEAR(map.transform(20), 0, 1e-9);
    EXPECT_NEAR(map.transform(632.4555320336759), 150, 1e-9); // geometric middle
    EXPECT_NEAR(map.invTransform(300), 20000, 1e-6);
    // Zero and below sit far off the bottom instead of turning into NaN.
    EXPECT_TRUE(std::isfinite(map.transform(0)));
    EXPECT_LT(map.transform(0), -1000);

    map.setTransformation(Lzk::ScaleMap::Transformation::Linear);
    map.setScaleInterval(-60, 0);
    map.setPaintInterval(100, 0); // vertical: values grow upwards
    EXPECT_DOUBLE_EQ(map.transform(-60), 100);
    EXPECT_DOUBLE_EQ(map.transform(-30), 50);
    EXPECT_DOUBLE_EQ(map.invTransform(25), -15);
}
