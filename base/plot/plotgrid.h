#pragma once

#include "plotitem.h"

namespace Lzk {

// Lines across the canvas at the major ticks of the item's two axes.
class PlotGrid : public PlotItem
{
public:
    PlotGrid();

    int rtti() const override { return Rtti_PlotGrid; }

    void setPen(const QPen &pen);
    void setMajorPen(const QPen &pen);
    QPen majorPen() const { return m_majorPen; }

    void draw(QPainter *painter,
              const ScaleMap &xMap,
              const ScaleMap &yMap,
              const QRectF &canvasRect) const override;

private:
    QPen m_majorPen{Qt::gray, 0, Qt::DotLine};
};

} // namespace Lzk
