#include "rowwisehovertableview.h"

#include <QMouseEvent>

#include <cmath>

namespace Lzk {

RowWiseHoverTableView::RowWiseHoverTableView(QWidget *parent)
    : QTableView(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // Moves arrive through the viewport, which must track them too.
    viewport()->setMouseTracking(true);
}

void RowWiseHoverTableView::mouseMoveEvent(QMouseEvent *event)
{
    // Not passed on: dragging must not extend a selection.
    const QPointF p = event->position();
    const int row = indexAt(QPoint(int(std::round(p.x())), int(std::round(p.y())))).row();
    if (row == m_hoveredRow || state() == QAbstractItemView::EditingState)
        return;
    m_hoveredRow = row;
    viewport()->update();
    emit hoveredRowChanged(row);
}

void RowWiseHoverTableView::leaveEvent(QEvent *event)
{
    m_hoveredRow = -1;
    viewport()->update();
    emit hoveredRowChanged(-1);
    QTableView::leaveEvent(event);
}

} // namespace Lzk
