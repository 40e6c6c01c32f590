#include <app/widgets/accordeonwidget.h>
#include <app/widgets/popupexplicationicon.h>
#include <app/widgets/verticallabel.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

TEST(PopUpExplicationIcon, clicksToggleThePopUpBelowTheIcon)
{
    QWidget window;
    window.resize(300, 200);
    auto *icon = new Lzk::PopUpExplicationIcon(&window);
    icon->setGeometry(50, 60, 20, 20);
    icon->setExplanation(QStringLiteral("<b>Overflow</b> of the controller"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(icon->popUp()->property("popUp").toBool());

    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_TRUE(icon->isActive());
    EXPECT_TRUE(icon->property("isActive").toBool());
    EXPECT_EQ(icon->popUp()->pos(), icon->mapToGlobal(QPoint(0, icon->height())));

    window.resize(400, 300);
    QApplication::processEvents();
    EXPECT_TRUE(icon->isActive());
    EXPECT_EQ(icon->popUp()->pos(), icon->mapToGlobal(QPoint(0, icon->height())));

    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_FALSE(icon->isActive());
    EXPECT_FALSE(icon->property("isActive").toBool());

    QTest::mouseClick(icon, Qt::LeftButton);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_FALSE(icon->isActive());
}

TEST(PopUpExplicationIcon, survivesItsWindowsPopUpGoingFirst)
{
    QWidget window;
    auto *icon = new Lzk::PopUpExplicationIcon(&window);
    delete icon->popUp();
    icon->setActive(true);
    EXPECT_FALSE(icon->isActive());
}

TEST(VerticalLabel, sizeHintIsTheLabelsTransposed)
{
    const QString text = QStringLiteral("Output 3");
    const QLabel plain(text);
    const Lzk::VerticalLabel vertical(text);
    EXPECT_EQ(vertical.sizeHint(), plain.sizeHint().transposed());
    EXPECT_EQ(vertical.minimumSizeHint(), plain.minimumSizeHint().transposed());
}

TEST(AccordeonWidget, closedSectionsGiveUpTheirStretch)
{
    Lzk::AccordeonWidget accordion;
    auto *stretchy = new QWidget;
    auto *fixed = new QWidget;
    Lzk::AccordeonWidgetItem *first = accordion.addWidget(stretchy, QStringLiteral("EQ"), 1);
    Lzk::AccordeonWidgetItem *second = accordion.addWidget(fixed, QStringLiteral("Delay"), 0);
    accordion.show();
    EXPECT_TRUE(first->isOpen());
    EXPECT_EQ(accordion.stretchOf(first), 1);

    QTest::mouseClick(first->titleButton(), Qt::LeftButton);
    EXPECT_FALSE(first->isOpen());
    EXPECT_FALSE(stretchy->isVisible());
    EXPECT_EQ(accordion.stretchOf(first), 0);

    accordion.setWidgetOpen(stretchy, true);
    EXPECT_TRUE(stretchy->isVisible());
    EXPECT_EQ(accordion.stretchOf(first), 1);

    accordion.setWidgetOpen(fixed, false);
    accordion.setWidgetOpen(fixed, true);
    EXPECT_EQ(accordion.stretchOf(second), 0);
    QWidget stranger;
    accordion.setWidgetOpen(&stranger, false); // not a section's content: ignored
    EXPECT_TRUE(second->isOpen());
}
