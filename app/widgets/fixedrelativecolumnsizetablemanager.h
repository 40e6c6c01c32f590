#pragma once

#include <QList>
#include <QObject>

class QTableView;
class QWidget;

namespace Lzk {

// Keeps the columns of a table view at fixed fractions of its viewport width; the last column
// takes what the others leave, so the columns always fill the view without a scroll bar.
class FixedRelativeColumnSizeTableManager final : public QObject
{
    Q_OBJECT
public:
    // Becomes a child of the view and watches its viewport.
    explicit FixedRelativeColumnSizeTableManager(QTableView *view);

    // Fractions of the viewport width, not normalised; the last entry only counts the columns.
    void setRelColumnWidths(const QList<double> &fractions);
    QList<double> relColumnWidths() const { return m_fractions; }
    void updateColumnWidths();

    // The widths the fractions give on a viewport of `viewportWidth` pixels.
    static QList<int> columnWidths(const QList<double> &fractions, int viewportWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_view;  // not owned: the parent
    QWidget *m_viewport; // the view's, watched
    QList<double> m_fractions;
};

} // namespace Lzk
