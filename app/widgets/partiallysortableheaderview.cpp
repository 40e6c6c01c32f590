#include "partiallysortableheaderview.h"

#include <QMouseEvent>

#include <cmath>

namespace Lzk {

PartiallySortableHeaderView::PartiallySortableHeaderView(const QList<int> &sortableColumns,
                                                         QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_sortableColumns(sortableColumns)
{
    setSectionsClickable(true);
}

bool PartiallySortableHeaderView::isSortable(const QMouseEvent *event) const
{
    const QPointF p = event->position();
    const double along = orientation() == Qt::Horizontal ? p.x() : p.y();
    return m_sortableColumns.contains(logicalIndexAt(int(std::round(along))));
}

void PartiallySortableHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (isSortable(event))
        QHeaderView::mousePressEvent(event);
}

void PartiallySortableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (isSortable(event))
        QHeaderView::mouseReleaseEvent(event);
}

void PartiallySortableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    if (isSortable(event))
        QHeaderView::mouseMoveEvent(event);
}

} // namespace Lzk
