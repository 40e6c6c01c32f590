#include "fixedrelativecolumnsizetablemanager.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <cmath>

namespace Lzk {

FixedRelativeColumnSizeTableManager::FixedRelativeColumnSizeTableManager(QTableView *view)
    : QObject(view)
    , m_view(view)
    , m_viewport(view->viewport())
{
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewport->installEventFilter(this);
}

void FixedRelativeColumnSizeTableManager::setRelColumnWidths(const QList<double> &fractions)
{
    m_fractions = fractions;
    updateColumnWidths();
}

QList<int> FixedRelativeColumnSizeTableManager::columnWidths(const QList<double> &fractions,
                                                             int viewportWidth)
{
    QList<int> widths;
    if (fractions.isEmpty())
        return widths;
    int used = 0;
    for (qsizetype i = 0; i + 1 < fractions.size(); ++i) {
        const int width = int(std::lround(fractions.at(i) * viewportWidth));
        widths.append(width);
        used += width;
    }
    widths.append(viewportWidth - used);
    return widths;
}

void FixedRelativeColumnSizeTableManager::updateColumnWidths()
{
    const QList<int> widths = columnWidths(m_fractions, m_view->viewport()->width());
    for (qsizetype i = 0; i < widths.size(); ++i)
        m_view->setColumnWidth(int(i), widths.at(i));
}

bool FixedRelativeColumnSizeTableManager::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport still sends events while the view is being destroyed, so the filter reads
    // nothing of the view until it knows the viewport was resized.
    if (event->type() == QEvent::Resize && watched == m_viewport && !m_fractions.isEmpty())
        updateColumnWidths();
    return QObject::eventFilter(watched, event);
}

} // namespace Lzk
