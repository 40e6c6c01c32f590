#include <app/core/scaler.h>
#include <app/core/widgethelpers.h>

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

class PolishCountingStyle final : public QProxyStyle
{
public:
    PolishCountingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
    {}
    void polish(QWidget *widget) override
    {
        ++polishes;
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    int polishes = 0;
};

class ScalerFactor : public ::testing::Test
{
protected:
    void TearDown() override { Lzk::Scaler::setFactor(1.0); }
};

} // namespace

TEST_F(ScalerFactor, roundsHalvesAwayFromZero)
{
    EXPECT_EQ(Lzk::Scaler::px(7), 7); // factor 1 before init
    Lzk::Scaler::setFactor(1.5);
    EXPECT_EQ(Lzk::Scaler::px(0), 0);
    EXPECT_EQ(Lzk::Scaler::px(3), 5);
    EXPECT_EQ(Lzk::Scaler::px(-3), -5);
    EXPECT_DOUBLE_EQ(Lzk::Scaler::pxF(3), 4.5);
    EXPECT_EQ(Lzk::Scaler::size(QSize(3, 10)), QSize(5, 15));
}

TEST(PadPixmapToSize, centresWithIntegerDivision)
{
    QPixmap image(10, 10);
    image.fill(Qt::red);
    const QImage padded = Lzk::padPixmapToSize(image, QSize(15, 15)).toImage();
    ASSERT_EQ(padded.size(), QSize(15, 15));
    EXPECT_EQ(padded.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(padded.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(padded.pixelColor(11, 11), QColor(Qt::red));
    EXPECT_EQ(padded.pixelColor(12, 12).alpha(), 0);
}

TEST(TriggersButton, mouseReleaseSpaceAndKeypadEnterOnly)
{
    const QPointF at(1, 1);
    const QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    const QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    const QKeyEvent spaceRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(Lzk::triggersButton(&release));
    EXPECT_TRUE(Lzk::triggersButton(&space));
    EXPECT_TRUE(Lzk::triggersButton(&enter));
    EXPECT_FALSE(Lzk::triggersButton(&press));
    EXPECT_FALSE(Lzk::triggersButton(&returnKey));
    EXPECT_FALSE(Lzk::triggersButton(&spaceRelease));
}

TEST(SetStyleProperty, restylesOnlyOnChange)
{
    PolishCountingStyle style;
    QWidget parent;
    auto *child = new QWidget(&parent);
    parent.setStyle(&style);
    child->setStyle(&style);
    style.polishes = 0;

    Lzk::setStyleProperty(&parent, "alert", false, true); // unset reads as false
    EXPECT_EQ(style.polishes, 0);
    Lzk::setStyleProperty(&parent, "alert", true, false);
    EXPECT_EQ(style.polishes, 1);
    Lzk::setStyleProperty(&parent, "alert", true, true);
    EXPECT_EQ(style.polishes, 1);

    Lzk::setStyleProperty(&parent, "state", QStringLiteral("busy"), true);
    EXPECT_EQ(style.polishes, 3); // parent and child
    Lzk::setStyleProperty(&parent, "state", QStringLiteral("busy"), true);
    EXPECT_EQ(style.polishes, 3);
    Lzk::setStyleProperty(&parent, "state", QStringLiteral("Busy"), false);
    EXPECT_EQ(style.polishes, 4);
    EXPECT_EQ(parent.property("state").toString(), QStringLiteral("Busy"));
}
