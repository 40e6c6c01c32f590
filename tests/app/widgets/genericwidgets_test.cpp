#include <app/widgets/actionpushbutton.h>
#include <app/widgets/cautiouswidgets.h>
#include <app/widgets/clickableicon.h>
#include <app/widgets/fancyslider.h>
#include <app/widgets/flexiblesizestackedwidget.h>
#include <app/widgets/ledindicator.h>
#include <app/widgets/lineedit.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIntValidator>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

// QTest has no wheel call; the event goes through the application like a real one, so an
// unhandled turn would reach the scroll area.
void turnWheel(QWidget *widget)
{
    const QPointF pos = QPointF(widget->rect().center());
    QWheelEvent event(pos,
                      widget->mapToGlobal(pos),
                      QPoint(),
                      QPoint(0, -120),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &event);
}

struct ScrollFixture
{
    explicit ScrollFixture(QWidget *box)
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(box);
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(200, 200);
        area.show();
        area.activateWindow();
        active = QTest::qWaitForWindowActive(&area);
        area.verticalScrollBar()->setValue(0);
    }

    QScrollArea area;
    bool active = false;
};

} // namespace

TEST(CautiousWidgets, wheelChangesNothingWithoutFocus)
{
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
        std::function<int(QWidget *)> value;
    } cases[] = {
        {"spin box",
         [] {
             auto *box = new Lzk::CautiousSpinBox;
             box->setRange(0, 100);
             box->setValue(50);
             return box;
         },
         [](QWidget *w) { return static_cast<QSpinBox *>(w)->value(); }},
        {"double spin box",
         [] {
             auto *box = new Lzk::CautiousDoubleSpinBox;
             box->setRange(0, 100);
             box->setValue(50);
             return box;
         },
         [](QWidget *w) { return int(static_cast<QDoubleSpinBox *>(w)->value()); }},
        {"combo box",
         [] {
             auto *box = new Lzk::CautiousComboBox;
             box->addItems({"a", "b", "c"});
             box->setCurrentIndex(1);
             return box;
         },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentIndex(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *box = c.make();
        ScrollFixture fixture(box);
        ASSERT_TRUE(fixture.active);
        box->clearFocus(); // activation hands it the focus as the first widget
        ASSERT_FALSE(box->hasFocus());
        EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
        const int before = c.value(box);
        turnWheel(box);
        EXPECT_EQ(c.value(box), before);
        EXPECT_EQ(fixture.area.verticalScrollBar()->value(), 0);

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->hidePopup(); // the click opened it; an open list ignores the wheel
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        turnWheel(box);
        EXPECT_NE(c.value(box), before);
    }
}

TEST(LineEdit, cancelsOnEscapeAndOnLeavingWithAnIncompleteText)
{
    QWidget window;
    auto *edit = new Lzk::LineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    edit->setValidator(new QIntValidator(10, 99, edit));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(edit, &Lzk::LineEdit::editingCancelled);

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_FALSE(edit->hasFocus());

    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("0"));
    ASSERT_TRUE(edit->hasAcceptableInput());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(spy.size(), 2);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("50"));
}

namespace {

class SliderProbe : public Lzk::FancySlider
{
public:
    using FancySlider::FancySlider;

    QRect handleRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

} // namespace

TEST(FancySlider, markerBarLeavesOutTheHandle)
{
    SliderProbe slider(Qt::Vertical);
    slider.setRange(0, 100);
    slider.resize(30, 200);
    EXPECT_TRUE(slider.markerPolygon().isEmpty());

    slider.setValue(50);
    slider.setMarkerValue(50);
    const QRect handle = slider.handleRect();
    EXPECT_FALSE(slider.markerPolygon().containsPoint(handle.center(), Qt::OddEvenFill));

    slider.setMarkerValue(90);
    const QRect bar = slider.markerPolygon().boundingRect();
    EXPECT_NEAR(bar.height(), 5, 1); // the polygon's outline adds a pixel
    EXPECT_LT(bar.bottom(), handle.top());

    slider.setMarkerValue(std::nullopt);
    EXPECT_TRUE(slider.markerPolygon().isEmpty());
    EXPECT_EQ(slider.property("markerColor").value<QColor>(), QColor(Qt::black));
}

TEST(ClickableIcon, anyPressEmitsClicked)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    Lzk::ClickableIcon icon(QIcon(pixmap), QSize(16, 16));
    EXPECT_EQ(icon.sizeHint(), QSize(16, 16));
    QSignalSpy spy(&icon, &Lzk::ClickableIcon::clicked);
    QTest::mousePress(&icon, Qt::RightButton);
    QTest::mousePress(&icon, Qt::LeftButton);
    EXPECT_EQ(spy.size(), 2);
}

TEST(ActionPushButton, mirrorsItsActionUntilRebound)
{
    QAction first(QStringLiteral("First"));
    first.setCheckable(true);
    first.setEnabled(false);
    first.setToolTip(QStringLiteral("tip"));
    Lzk::ActionPushButton button(&first, QIcon());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.isCheckable());
    EXPECT_EQ(button.text(), QStringLiteral("First"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("tip"));

    first.setEnabled(true);
    EXPECT_TRUE(button.isEnabled());
    QSignalSpy firstTriggered(&first, &QAction::triggered);
    button.click();
    EXPECT_EQ(firstTriggered.size(), 1);

    QAction second(QStringLiteral("Second"));
    QSignalSpy secondTriggered(&second, &QAction::triggered);
    button.setAction(&second);
    first.setText(QStringLiteral("Changed"));
    EXPECT_EQ(button.text(), QStringLiteral("Second"));
    button.click();
    EXPECT_EQ(firstTriggered.size(), 1);
    EXPECT_EQ(secondTriggered.size(), 1);
}

TEST(ActionPushButton, forgetsADeletedAction)
{
    auto *action = new QAction(QStringLiteral("Gone"));
    Lzk::ActionPushButton button(action, QIcon());
    delete action;
    EXPECT_EQ(button.action(), nullptr);
    button.click(); // nothing to trigger, nothing to crash
    button.setAction(nullptr);
}

TEST(LedIndicator, blinksInHalfPeriodsUntilASteadyBrush)
{
    Lzk::LedIndicator led;
    EXPECT_EQ(led.sizeHint(), QSize(24, 24));
    led.setBlinkingColor(Qt::red, Qt::blue, 1000);
    EXPECT_TRUE(led.isBlinking());
    EXPECT_EQ(led.animation()->duration(), 500);
    EXPECT_EQ(led.color(), QColor(Qt::red));
    EXPECT_EQ(led.animation()->endValue().value<QColor>(), QColor(Qt::blue));

    led.setBrush(QBrush(Qt::green));
    EXPECT_FALSE(led.isBlinking());
    EXPECT_EQ(led.color(), QColor(Qt::green));
}

TEST(LedIndicator, paintsItsDiscCentred)
{
    Lzk::LedIndicator led;
    led.resize(40, 30);
    led.setBrush(QBrush(Qt::red));
    const QImage image = led.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(2, 2), QColor(Qt::red));
}

TEST(FlexibleSizeStackedWidget, takesTheSizeOfTheCurrentPage)
{
    Lzk::FlexibleSizeStackedWidget stack;
    auto *small = new QWidget;
    small->setMinimumSize(10, 10);
    small->resize(10, 10);
    auto *large = new QWidget;
    large->setMinimumSize(300, 200);
    stack.addWidget(small);
    stack.addWidget(large);
    stack.setCurrentWidget(small);
    EXPECT_EQ(stack.minimumSizeHint(), small->minimumSizeHint());
    EXPECT_EQ(stack.sizeHint(), small->sizeHint());
    stack.setCurrentWidget(large);
    EXPECT_EQ(stack.minimumSizeHint(), large->minimumSizeHint());
}
