#include <app/delegates/fancytabledelegate.h>
#include <app/delegates/itemdataroles.h>
#include <app/style/globalstyleparams.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <limits>

namespace {

// A table of one row whose cells the test describes through the delegate roles.
class FancyTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setShowGrid(false);
        view.resize(400, 200);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    QStandardItem *cell(int column, const QString &kind)
    {
        auto *item = new QStandardItem;
        item->setData(kind, Lzk::EditorTypeRole);
        model.setItem(0, column, item);
        return item;
    }

    QPoint centreOf(int row, int column)
    {
        return view.visualRect(model.index(row, column)).center();
    }

    QStandardItemModel model{1, 3};
    QTableView view;
    Lzk::FancyTableDelegate delegate{&view};
};

} // namespace

TEST(FancyTableDelegate, scalarFormatFromResolution)
{
    const struct
    {
        double resolution;
        int decimals;
        double step;
    } cases[] = {{1, 0, 10}, {0.001, 3, 0.01}, {0.01, 2, 0.1}, {0.5, 0, 5}, {0.25, 0, 2.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.resolution);
        const auto format = Lzk::FancyTableDelegate::scalarFormat(c.resolution);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->first, c.decimals);
        EXPECT_DOUBLE_EQ(format->second, c.step);
    }
    for (const double bad : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(Lzk::FancyTableDelegate::scalarFormat(bad));
}

TEST_F(FancyTableTest, scalarEditorClampsAValueOutsideTheLimits)
{
    QStandardItem *item = cell(0, QStringLiteral("scalar"));
    item->setData(-10.0, Lzk::MinimumRole);
    item->setData(10.0, Lzk::MaximumRole);
    item->setData(0.001, Lzk::ResolutionRole);
    item->setData(QStringLiteral(" dB"), Lzk::SuffixRole);
    item->setData(25.0, Qt::EditRole);

    view.edit(model.index(0, 0));
    auto *box = view.viewport()->findChild<QDoubleSpinBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->decimals(), 3);
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.01);
    EXPECT_EQ(box->suffix(), QStringLiteral(" dB"));
    EXPECT_DOUBLE_EQ(box->value(), 10.0);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents(); // the view commits on the next turn
    EXPECT_DOUBLE_EQ(model.index(0, 0).data(Qt::EditRole).toDouble(), 10.0);
}

TEST_F(FancyTableTest, valueListWritesTheChosenValueAtOnce)
{
    QStandardItem *item = cell(0, QStringLiteral("valuelist"));
    item->setData(QStringList{"Low", "High"}, Lzk::EditorChoicesRole);
    item->setData(QVariantList{10, 20}, Lzk::EditorChoiceDataRole);
    item->setData(15, Qt::EditRole);

    view.edit(model.index(0, 0));
    QPointer<QComboBox> combo = view.viewport()->findChild<QComboBox *>();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentIndex(), -1); // 15 matches no entry
    EXPECT_EQ(model.index(0, 0).data(Qt::EditRole).toInt(), 15);
    combo->hidePopup();
    combo->setCurrentIndex(1);
    EXPECT_EQ(model.index(0, 0).data(Qt::EditRole).toInt(), 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull());
}

TEST_F(FancyTableTest, unknownKindGetsNoEditorAndAWarning)
{
    cell(0, QStringLiteral("slider"));
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate.createEditor(view.viewport(), option, model.index(0, 0)), nullptr);
}

// The view never hands Return or Enter to a delegate; Space goes through it.
TEST_F(FancyTableTest, toggleAndButtonReactToReleaseAndSpaceNotReturn)
{
    QStandardItem *toggle = cell(0, QStringLiteral("toggle"));
    toggle->setData(false, Qt::EditRole);
    QStandardItem *button = cell(1, QStringLiteral("button"));
    button->setData(QStringLiteral("pressed?"), Qt::EditRole);
    QAction action;
    QSignalSpy triggered(&action, &QAction::triggered);
    QStandardItem *actionButton = cell(2, QStringLiteral("button"));
    actionButton->setData(QVariant::fromValue<QObject *>(&action), Lzk::ButtonActionRole);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0, 0));
    EXPECT_TRUE(model.index(0, 0).data(Qt::EditRole).toBool());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0, 0));
    EXPECT_FALSE(model.index(0, 0).data(Qt::EditRole).toBool());

    view.setCurrentIndex(model.index(0, 1));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(model.index(0, 1).data(Qt::EditRole).isValid());
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(model.index(0, 1).data(Qt::EditRole).isValid());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0, 2));
    EXPECT_EQ(triggered.size(), 1);
}

TEST_F(FancyTableTest, disabledCellsIgnoreClicks)
{
    QStandardItem *toggle = cell(0, QStringLiteral("toggle"));
    toggle->setData(false, Qt::EditRole);
    toggle->setEnabled(false);
    QStandardItem *button = cell(1, QStringLiteral("button"));
    button->setData(QStringLiteral("kept"), Qt::EditRole);
    button->setEnabled(false);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0, 1));
    EXPECT_FALSE(model.index(0, 0).data(Qt::EditRole).toBool());
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("kept"));
}

TEST_F(FancyTableTest, rowFrameDrawsOneFrameAroundTheRow)
{
    for (int column = 0; column < 3; ++column)
        cell(column, QString())->setData(true, Lzk::RowFrameRole);
    const QColor frame = Lzk::GlobalStyleParams::instance()->eqTableHoverBorder();
    const QImage image = view.viewport()->grab().toImage();
    const QRect first = view.visualRect(model.index(0, 0));
    const QRect middle = view.visualRect(model.index(0, 1));
    const QRect last = view.visualRect(model.index(0, 2));
    const auto at = [&](QPoint p) { return image.pixelColor(p); };
    EXPECT_EQ(at(QPoint(middle.center().x(), middle.top())), frame);
    EXPECT_EQ(at(QPoint(middle.center().x(), middle.bottom())), frame);
    EXPECT_EQ(at(QPoint(first.left(), first.center().y())), frame);
    EXPECT_EQ(at(QPoint(last.right(), last.center().y())), frame);
    EXPECT_NE(at(QPoint(middle.left(), middle.center().y())), frame);
    EXPECT_NE(at(QPoint(middle.right(), middle.center().y())), frame);
}

TEST_F(FancyTableTest, toggleShowsItsIconOnlyWhenOn)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::magenta);
    QStandardItem *toggle = cell(0, QStringLiteral("toggle"));
    toggle->setIcon(QIcon(pixmap));
    toggle->setData(false, Qt::EditRole);
    view.setIconSize(QSize(16, 16));
    const QPoint centre = centreOf(0, 0);
    EXPECT_NE(view.viewport()->grab().toImage().pixelColor(centre), QColor(Qt::magenta));
    toggle->setData(true, Qt::EditRole);
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(centre), QColor(Qt::magenta));
}
