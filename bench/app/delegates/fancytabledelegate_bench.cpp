#include <app/delegates/fancytabledelegate.h>
#include <app/delegates/itemdataroles.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

// One iteration paints 1,000 rows of three cells (text with a row frame, a toggle icon, a
// number), the cost of a full repaint of a long device table.
static void BM_FancyTableDelegate_paint1000Rows(benchmark::State &state)
{
    constexpr int Rows = 1000;
    constexpr int RowHeight = 24;
    QTableView view;
    QStandardItemModel model(Rows, 3);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkBlue);
    for (int row = 0; row < Rows; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("Amplifier %1").arg(row));
        model.setData(model.index(row, 0), row % 7 == 0, Lzk::RowFrameRole);
        model.setData(model.index(row, 1), QStringLiteral("toggle"), Lzk::EditorTypeRole);
        model.setData(model.index(row, 1), row % 2 == 0);
        model.setData(model.index(row, 1), QIcon(pixmap), Qt::DecorationRole);
        model.setData(model.index(row, 2), row * 0.25);
    }
    view.setModel(&model);
    Lzk::FancyTableDelegate delegate(&view);
    const int widths[] = {200, 60, 100};
    QImage image(360, RowHeight, QImage::Format_ARGB32_Premultiplied);

    for (auto _ : state) {
        QPainter painter(&image);
        for (int row = 0; row < Rows; ++row) {
            int x = 0;
            for (int column = 0; column < 3; ++column) {
                QStyleOptionViewItem option;
                option.initFrom(view.viewport());
                option.widget = view.viewport();
                option.rect = QRect(x, 0, widths[column], RowHeight);
                option.decorationSize = QSize(16, 16);
                delegate.paint(&painter, option, model.index(row, column));
                x += widths[column];
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_FancyTableDelegate_paint1000Rows)->Unit(benchmark::kMillisecond);
