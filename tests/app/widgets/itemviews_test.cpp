#include <app/widgets/fixedrelativecolumnsizetablemanager.h>
#include <app/widgets/fixedrelativecolumnsizetableview.h>
#include <app/widgets/matrixtableview.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>

using Lzk::FixedRelativeColumnSizeTableManager;
using Lzk::FixedRelativeColumnSizeTableView;

TEST(FixedRelativeColumnSizeTableManager, lastColumnTakesWhatTheOthersLeave)
{
    struct Case
    {
        QList<double> fractions;
        int width;
        QList<int> expected;
    };
    const Case cases[] = {
        {{0.25, 0.25, 0.5}, 401, {100, 100, 201}}, // 100.25 rounds down
        {{0.3, 0.3, 0.1}, 1000, {300, 300, 400}},  // the last fraction only counts
        {{0.5, 0.5}, 301, {151, 150}},             // halves round away from zero
        {{1.0}, 250, {250}},
        {{0.7, 0.7}, 100, {70, 30}}, // not normalised
        {{}, 300, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(FixedRelativeColumnSizeTableManager::columnWidths(c.fractions, c.width),
                  c.expected);
    }
}

class FixedRelativeColumnSizeTableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setColumnCount(3);
        model.setRowCount(4);
        view.setModel(&model);
        view.resize(420, 200);
        view.show();
        QApplication::processEvents();
    }

    QList<int> columnWidths() const
    {
        return {view.columnWidth(0), view.columnWidth(1), view.columnWidth(2)};
    }

    QStandardItemModel model;
    FixedRelativeColumnSizeTableView view;
};

TEST_F(FixedRelativeColumnSizeTableViewTest, columnsFollowTheViewportWidth)
{
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    view.setRelColumnWidths({0.25, 0.25, 0.5});
    int width = view.viewport()->width();
    EXPECT_EQ(columnWidths(),
              FixedRelativeColumnSizeTableManager::columnWidths({0.25, 0.25, 0.5}, width));

    view.resize(613, 200);
    QApplication::processEvents();
    ASSERT_NE(view.viewport()->width(), width);
    width = view.viewport()->width();
    const QList<int> widths = columnWidths();
    EXPECT_EQ(widths, FixedRelativeColumnSizeTableManager::columnWidths({0.25, 0.25, 0.5}, width));
    EXPECT_EQ(widths[0] + widths[1] + widths[2], width);
}

TEST_F(FixedRelativeColumnSizeTableViewTest, emptyListLeavesColumnsAndIgnoresResizes)
{
    view.setColumnWidth(0, 40);
    view.setColumnWidth(1, 50);
    view.setColumnWidth(2, 60);
    view.setRelColumnWidths({});
    EXPECT_EQ(columnWidths(), (QList<int>{40, 50, 60}));
    view.resize(700, 200);
    QApplication::processEvents();
    EXPECT_EQ(columnWidths(), (QList<int>{40, 50, 60}));
}

TEST(MatrixTableView, reportsGainingAndLosingFocus)
{
    Lzk::MatrixTableView view;
    QSignalSpy focused(&view, &Lzk::MatrixTableView::focused);
    QSignalSpy unfocused(&view, &Lzk::MatrixTableView::unfocused);

    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&view, &in);
    EXPECT_EQ(focused.count(), 1);
    EXPECT_EQ(unfocused.count(), 0);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&view, &out);
    EXPECT_EQ(focused.count(), 1);
    EXPECT_EQ(unfocused.count(), 1);
}
