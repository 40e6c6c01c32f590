#include <app/widgets/busyanimation.h>
#include <app/widgets/extendedbusyanimation.h>
#include <app/widgets/glassoverlay.h>
#include <app/widgets/progressanimation.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString BusyGif = QStringLiteral(":/styled-busy.gif");

} // namespace

TEST(GlassOverlay, coversTheParentBelowTheStartHeight)
{
    QWidget parent;
    parent.resize(400, 300);
    Lzk::GlassOverlay overlay(&parent);
    EXPECT_TRUE(overlay.isHidden());
    overlay.setStartYPx(40);
    overlay.setActive(true);
    EXPECT_EQ(overlay.geometry(), QRect(QPoint(0, 40), QPoint(399, 299)));
    parent.resize(500, 320);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(overlay.size(), QSize(500, 280));
    overlay.setStartYPx(0);
    EXPECT_EQ(overlay.size(), QSize(500, 320));
}

TEST(GlassOverlay, swallowsTheWindowsShortcutsWhileActive)
{
    QWidget window;
    window.resize(300, 200);
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::Key_F5));
    window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    auto *overlay = new Lzk::GlassOverlay(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_EQ(triggered.size(), 1);
    overlay->setActive(true);
    overlay->setActive(true);
    EXPECT_TRUE(overlay->isVisible());
    QTest::keyClick(overlay, Qt::Key_F5);
    EXPECT_EQ(triggered.size(), 1);
    overlay->setActive(false);
    EXPECT_FALSE(overlay->isVisible());
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(triggered.size(), 2);
}

TEST(BusyAnimation, sitsCentredOnItsParent)
{
    QWidget parent;
    parent.resize(101, 51);
    Lzk::BusyAnimation busy(BusyGif, &parent);
    ASSERT_EQ(busy.size(), QSize(32, 32)); // the resource's frame size
    EXPECT_TRUE(busy.isHidden());
    busy.setBusy(false);
    EXPECT_TRUE(busy.isHidden());

    busy.setBusy(true);
    EXPECT_TRUE(busy.isBusy());
    EXPECT_EQ(busy.pos(), QPoint(34, 9));
    parent.show();
    parent.resize(201, 151);
    QApplication::processEvents();
    EXPECT_EQ(busy.pos(), QPoint(84, 59));
    busy.setBusy(false);
    EXPECT_FALSE(busy.isBusy());
    EXPECT_TRUE(busy.isHidden());
}

TEST(ExtendedBusyAnimation, isBusyOnlyWhileRunning)
{
    QWidget parent;
    parent.resize(400, 300);
    Lzk::ExtendedBusyAnimation busy(BusyGif, &parent);
    busy.setBusy(false);
    EXPECT_TRUE(busy.isHidden());
    EXPECT_FALSE(busy.isBusy());
    busy.setExplanation(QStringLiteral("Scanning the library"));
    busy.setBusy(true);
    EXPECT_TRUE(busy.isBusy());
    EXPECT_EQ(busy.pos(), QPoint((400 - busy.width()) / 2, (300 - busy.height()) / 2));
    EXPECT_GT(busy.height(), 32);
    busy.setBusy(false);
    EXPECT_FALSE(busy.isBusy());
}

TEST(ProgressAnimation, showsProgressOrBusyAndCentres)
{
    QWidget parent;
    parent.resize(801, 400);
    Lzk::ProgressAnimation overlay(&parent);
    EXPECT_TRUE(overlay.isHidden());
    overlay.setFixedSize(200, 100);
    overlay.setBusy(true);
    EXPECT_EQ(overlay.pos(), QPoint(300, 150));
    EXPECT_EQ(overlay.progressBar()->value(), 0);

    overlay.setProgress(-1);
    EXPECT_EQ(overlay.progressBar()->maximum(), 0);
    overlay.setProgress(0.456);
    EXPECT_EQ(overlay.progressBar()->maximum(), 100);
    EXPECT_EQ(overlay.progressBar()->value(), 46);

    QSignalSpy cancel(&overlay, &Lzk::ProgressAnimation::cancelRequested);
    QTest::mouseClick(overlay.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancel.size(), 1);
    overlay.setBusy(false);
    EXPECT_TRUE(overlay.isHidden());
}
