#pragma once

#include "plotitem.h"

#include <utility>

namespace Lzk {

// A legend drawn inside the canvas, over the curves, in rows of up to maxColumns entries.
class PlotLegendItem : public PlotItem
{
public:
    static constexpr int BorderDistance = 10;

    PlotLegendItem();

    int rtti() const override { return Rtti_PlotLegend; }

    void setAlignmentInCanvas(Qt::Alignment alignment);
    Qt::Alignment alignmentInCanvas() const { return m_alignment; }
    // 0: as many as the canvas width takes.
    void setMaxColumns(unsigned int columns);
    unsigned int maxColumns() const { return m_maxColumns; }
    void setTextPen(const QPen &pen);
    QPen textPen() const { return m_textPen; }
    void setBackgroundBrush(const QBrush &brush);
    QBrush backgroundBrush() const { return m_backgroundBrush; }

    // In canvas coordinates; empty while no item has an entry.
    QRect geometry(const QRectF &canvasRect) const;
    QList<QRect> legendGeometries(const PlotItem *item) const;

    void draw(QPainter *painter,
              const ScaleMap &xMap,
              const ScaleMap &yMap,
              const QRectF &canvasRect) const override;

private:
    struct Entry
    {
        const PlotItem *item = nullptr;
        LegendData data;
        QRect rect;
    };
    struct Layout
    {
        QRect frame;
        QList<Entry> entries;
    };

    Layout layout(const QRectF &canvasRect) const;

    Qt::Alignment m_alignment = Qt::AlignRight | Qt::AlignVCenter;
    unsigned int m_maxColumns = 0;
    QPen m_textPen{Qt::black};
    QBrush m_backgroundBrush{QColor(240, 240, 240, 210)};
};

} // namespace Lzk
