#include "plotgrid.h"

#include "plot.h"
#include "scalemap.h"

#include <QPainter>

namespace Lzk {

PlotGrid::PlotGrid()
{
    setZ(10.0);
}

void PlotGrid::setPen(const QPen &pen)
{
    setMajorPen(pen);
}

void PlotGrid::setMajorPen(const QPen &pen)
{
    if (pen == m_majorPen)
        return;
    m_majorPen = pen;
    itemChanged();
}

void PlotGrid::draw(QPainter *painter,
                    const ScaleMap &xMap,
                    const ScaleMap &yMap,
                    const QRectF &canvasRect) const
{
    if (!plot())
        return;
    painter->save();
    painter->setPen(m_majorPen);
    const ScaleDiv &xDiv = plot()->axisScaleDiv(xAxis());
    for (const double value : xDiv.ticks(ScaleDiv::MajorTick)) {
        if (!xDiv.contains(value))
            continue;
        const double x = xMap.transform(value);
        painter->drawLine(QPointF(x, canvasRect.top()), QPointF(x, canvasRect.bottom()));
    }
    const ScaleDiv &yDiv = plot()->axisScaleDiv(yAxis());
    for (const double value : yDiv.ticks(ScaleDiv::MajorTick)) {
        if (!yDiv.contains(value))
            continue;
        const double y = yMap.transform(value);
        painter->drawLine(QPointF(canvasRect.left(), y), QPointF(canvasRect.right(), y));
    }
    painter->restore();
}

} // namespace Lzk
