#include <app/delegates/itemdataroles.h>
#include <app/delegates/progressbardelegate.h>
#include <app/delegates/richtextdelegate.h>
#include <app/delegates/rowwisehoverdelegatedecorator.h>
#include <app/delegates/rowwisehovertableview.h>
#include <app/delegates/twolineitemdelegate.h>
#include <app/style/globalstyleparams.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

TEST(ProgressBarDelegate, roundsToPermilleAndHidesNegativeProgress)
{
    const struct
    {
        QVariant progress;
        std::optional<int> permille;
    } cases[] = {
        {0.0, 0},
        {-0.0004, 0},
        {-0.001, std::nullopt},
        {-1.0, std::nullopt},
        {0.4567, 457},
        {1.0, 1000},
        {QVariant(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress.toString().toStdString());
        EXPECT_EQ(Lzk::ProgressBarDelegate::progressPermille(c.progress), c.permille);
    }
}

namespace {

class HoverTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int row = 0; row < 4; ++row) {
            model.appendRow({new QStandardItem(QStringLiteral("Amp %1").arg(row)),
                             new QStandardItem(QStringLiteral("online"))});
        }
        view.setModel(&model);
        view.setItemDelegate(decorator);
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QObject::connect(&view,
                         &Lzk::RowWiseHoverTableView::hoveredRowChanged,
                         &view,
                         [this](int row) { rows.append(row); });
    }

    QPoint centreOf(int row) { return view.visualRect(model.index(row, 0)).center(); }

    QStandardItemModel model;
    Lzk::RowWiseHoverTableView view;
    QStyledItemDelegate *wrapped = new QStyledItemDelegate(&view);
    Lzk::RowWiseHoverDelegateDecorator *decorator
        = new Lzk::RowWiseHoverDelegateDecorator(wrapped, &view);
    QList<int> rows;
};

} // namespace

TEST_F(HoverTableTest, tracksTheRowUnderTheMouse)
{
    QTest::mouseMove(view.viewport(), centreOf(1));
    QTest::mouseMove(view.viewport(), centreOf(1) + QPoint(20, 0));
    QTest::mouseMove(view.viewport(), centreOf(2));
    EXPECT_EQ(rows, (QList<int>{1, 2}));
    EXPECT_EQ(view.hoveredRow(), 2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.hoveredRow(), -1);
    EXPECT_EQ(rows.last(), -1);
}

TEST_F(HoverTableTest, hoveredRowStaysWhileACellIsEdited)
{
    QTest::mouseMove(view.viewport(), centreOf(1));
    view.edit(model.index(0, 0));
    ASSERT_TRUE(view.isPersistentEditorOpen(model.index(0, 0))
                || view.indexWidget(model.index(0, 0))
                || view.viewport()->findChild<QLineEdit *>());
    QTest::mouseMove(view.viewport(), centreOf(3));
    EXPECT_EQ(view.hoveredRow(), 1);
    EXPECT_EQ(rows, QList<int>{1});
}

TEST_F(HoverTableTest, decoratorForwardsTheWrappedDelegatesSignals)
{
    QSignalSpy commits(decorator, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(decorator, &QAbstractItemDelegate::closeEditor);
    QLineEdit editor;
    emit wrapped->commitData(&editor);
    emit wrapped->closeEditor(&editor);
    EXPECT_EQ(commits.size(), 1);
    EXPECT_EQ(closes.size(), 1);
    EXPECT_EQ(decorator->parent(), wrapped);
}

TEST_F(HoverTableTest, selectedAlertRowShowsItsTextInTheAlertColour)
{
    const QColor alert = Lzk::GlobalStyleParams::instance()->alertFontColor();
    const auto alertPixels = [&] {
        const QImage image = view.viewport()->grab(view.visualRect(model.index(1, 0))).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == alert;
        return n;
    };
    model.item(1, 0)->setData(true, Lzk::AlertRole);
    EXPECT_EQ(alertPixels(), 0); // alert rows look normal until selected
    view.selectRow(1);
    EXPECT_GT(alertPixels(), 0);
}

TEST(RichTextDelegate, laysOutTheMarkupItGets)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("Big"));
    model.setData(model.index(1, 0), QStringLiteral("<h1>Big</h1>"));
    Lzk::RichTextDelegate delegate(Lzk::RichTextDelegate::Html);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 20);
    const QSize plain = delegate.sizeHint(option, model.index(0, 0));
    const QSize heading = delegate.sizeHint(option, model.index(1, 0));
    EXPECT_GT(heading.height(), plain.height());
    EXPECT_GT(heading.width(), plain.width());
}

TEST(TwoLineItemDelegate, twoLinesBelowEachOther)
{
    Lzk::TwoLineItemDelegate delegate(Qt::DisplayRole, Qt::ToolTipRole);
    QStyleOptionViewItem option;
    option.rect = QRect(10, 100, 200, 60);
    const int h = QFontMetrics(option.font).height();
    const auto [first, second] = Lzk::TwoLineItemDelegate::lineRects(option);
    EXPECT_EQ(first, QRect(26, 105, 200 - 16 - 5, h));
    EXPECT_EQ(second.top(), first.bottom() + 1 + 2);
    EXPECT_EQ(second.left(), first.left());
    QStandardItemModel model(1, 1);
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(), 2 * h + 12);
}
