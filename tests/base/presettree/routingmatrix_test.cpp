#include <base/presettree/routingmatrix.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QVariant>

#include <cmath>

using namespace Lzk;

TEST(RoutingMatrix, dimensionsFollowTheRows)
{
    RoutingMatrix m;
    EXPECT_EQ(m.inputCount(), 0);
    EXPECT_EQ(m.outputCount(), 0);
    m.setDimensions(0, 5);
    EXPECT_EQ(m.outputCount(), 0);

    m.setDimensions(2, 3);
    EXPECT_EQ(m.inputCount(), 2);
    EXPECT_EQ(m.outputCount(), 3);
    EXPECT_EQ(m.routingItem(1, 2), RoutingItem());
    m.setData(1, 2, -6, 0.01, true, true);
    m.setGain(0, 0, 3);
    m.setDimensions(2, 2);
    m.setDimensions(2, 3);
    EXPECT_EQ(m.routingItem(1, 2), RoutingItem());
    EXPECT_EQ(m.gain(0, 0), 3);
}

TEST(RoutingMatrix, settersSignalOnlyRealChanges)
{
    RoutingMatrix m;
    m.setDimensions(1, 1);
    QSignalSpy spy(&m, &RoutingMatrix::entryChanged);
    EXPECT_TRUE(m.setGain(0, 0, -3.5));
    EXPECT_FALSE(m.setGain(0, 0, -3.5));
    EXPECT_TRUE(m.setDelay(0, 0, 0.002));
    EXPECT_TRUE(m.setOnOffState(0, 0, true));
    EXPECT_FALSE(m.setOnOffState(0, 0, true));
    EXPECT_TRUE(m.setExcludeFromDelay(0, 0, true));
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0), (QList<QVariant>{0, 0}));
    EXPECT_TRUE(m.setGain(0, 0, std::nan("")));
    EXPECT_TRUE(m.setGain(0, 0, std::nan(""))); // a NaN always counts as a change
    EXPECT_EQ(spy.count(), 6);
    EXPECT_TRUE(m.onOffState(0, 0));
    EXPECT_TRUE(m.excludeFromDelay(0, 0));
    EXPECT_EQ(m.delay(0, 0), 0.002);
}

TEST(RoutingMatrix, setDataChecksBoundsAndAlwaysSignals)
{
    RoutingMatrix m;
    m.setDimensions(2, 3);
    QSignalSpy spy(&m, &RoutingMatrix::entryChanged);
    EXPECT_FALSE(m.setData(2, 0, 1, 0, true, false));
    EXPECT_FALSE(m.setData(0, -1, 1, 0, true, false));
    EXPECT_FALSE(m.setData(0, 3, 1, 0, true, false));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(m.setData(1, 2, 0, 0, false, false)); // unchanged values
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0), (QList<QVariant>{1, 2}));
}

TEST(RoutingMatrix, addresses)
{
    EXPECT_EQ(RoutingMatrix::addressForItem(2, 5).toString(),
              "/matrix[0]/input[2]/output[5]/matrix[0]");
    RoutingMatrix m;
    const TIAddr a = RoutingMatrix::addressForItem(2, 5);
    EXPECT_FALSE(m.hasAddress(a));
    m.setDimensions(3, 5);
    EXPECT_FALSE(m.hasAddress(a));
    m.setDimensions(2, 6);
    EXPECT_FALSE(m.hasAddress(a));
    m.setDimensions(3, 6);
    EXPECT_TRUE(m.hasAddress(a));

    struct Case
    {
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {"/matrix[0]/input[0]/output[0]", false},
        {"/device[0]/input[0]/output[0]/matrix[0]", false},
        {"/matrix[0]/input[0]/output[0]/Matrix[0]", false},
        {"/matrix[0]/input[0]/output[0]/matrix[0]/x[0]", false},
        {"/matrix[3]/output[1]/input[2]/matrix[7]", true}, // order and matrix indexes do not matter
        {"/matrix[0]/input[0]/eq[0]/matrix[0]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m.hasAddress(TIAddr::fromString(QString::fromUtf8(c.text))), c.valid);
    }
    m.setData(2, 1, -1.5, 0.003, true, false);
    const QVariant v = m.readValue(TIAddr::fromString(u"/matrix[3]/output[1]/input[2]/matrix[7]"));
    EXPECT_EQ(v.value<RoutingItem>(), (RoutingItem{true, false, -1.5, 0.003}));
}

TEST(RoutingItem, comparesGainAndDelayFuzzily)
{
    struct Case
    {
        RoutingItem a;
        RoutingItem b;
        bool equal;
    };
    const Case cases[] = {
        {{true, false, 1.0, 0.0}, {true, false, 1.0 + 1e-13, 0.0}, true},
        {{true, false, 1.0, 0.0}, {true, false, 1.0 + 1e-11, 0.0}, false},
        {{true, false, 0.0, 0.0}, {true, false, 1e-300, 0.0}, false},
        {{true, false, 0.0, 0.0}, {false, false, 0.0, 0.0}, false},
        {{true, false, 0.0, 0.01}, {true, true, 0.0, 0.01}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.b.gainDb);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(QVariant::fromValue(c.a) == QVariant::fromValue(c.b), c.equal);
    }
    EXPECT_TRUE(QMetaType::fromName("Lzk::RoutingItem").isValid());
}

TEST(RoutingMatrix, copiesAreSilentAndIndependent)
{
    RoutingMatrix m;
    m.setDimensions(2, 2);
    m.setGain(1, 1, -4);
    QSignalSpy spy(&m, &RoutingMatrix::entryChanged);
    RoutingMatrix *copy = m.clone(&m);
    RoutingMatrix other;
    QSignalSpy otherSpy(&other, &RoutingMatrix::entryChanged);
    other.copyStateFrom(m);
    EXPECT_EQ(copy->parent(), &m);
    EXPECT_EQ(copy->gain(1, 1), -4);
    EXPECT_EQ(other.inputCount(), 2);
    copy->setGain(1, 1, 2);
    other.setGain(0, 0, 2);
    EXPECT_EQ(m.gain(1, 1), -4);
    EXPECT_EQ(m.gain(0, 0), 0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(otherSpy.count(), 1);
}
