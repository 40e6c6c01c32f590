#include "plotlegenditem.h"

#include "legend.h"
#include "plot.h"

#include <QFontMetrics>
#include <QPainter>

namespace Lzk {

namespace {

constexpr int Padding = 4;
constexpr int IdentifierWidth = 16;
constexpr int Spacing = 4;

} // namespace

PlotLegendItem::PlotLegendItem()
{
    setZ(100.0);
}

void PlotLegendItem::setAlignmentInCanvas(Qt::Alignment alignment)
{
    m_alignment = alignment;
    itemChanged();
}

void PlotLegendItem::setMaxColumns(unsigned int columns)
{
    m_maxColumns = columns;
    itemChanged();
}

void PlotLegendItem::setTextPen(const QPen &pen)
{
    m_textPen = pen;
    itemChanged();
}

void PlotLegendItem::setBackgroundBrush(const QBrush &brush)
{
    m_backgroundBrush = brush;
    itemChanged();
}

PlotLegendItem::Layout PlotLegendItem::layout(const QRectF &canvasRect) const
{
    Layout result;
    if (!plot())
        return result;
    const QFontMetrics metrics(plot()->canvas()->font());
    int entryWidth = 0;
    for (const PlotItem *item : plot()->itemList()) {
        if (item == this || !item->testItemAttribute(Legend))
            continue;
        for (const LegendData &data : item->legendData()) {
            result.entries.append(Entry{item, data, {}});
            entryWidth = std::max(
                entryWidth, IdentifierWidth + Spacing + metrics.horizontalAdvance(data.title) + 2);
        }
    }
    const int count = int(result.entries.size());
    if (count == 0)
        return result;
    const int entryHeight = metrics.height() + 2;
    const int room = int(canvasRect.width()) - 2 * BorderDistance - 2 * Padding;
    int columns = m_maxColumns > 0 ? std::min(int(m_maxColumns), count) : count;
    while (columns > 1 && columns * entryWidth > room)
        --columns;
    const int rows = (count + columns - 1) / columns;
    const QSize size(columns * entryWidth + 2 * Padding, rows * entryHeight + 2 * Padding);

    const QRect canvas = canvasRect.toRect();
    int x = canvas.left() + BorderDistance;
    if (m_alignment & Qt::AlignRight)
        x = canvas.right() - BorderDistance - size.width() + 1;
    else if (m_alignment & Qt::AlignHCenter)
        x = canvas.left() + (canvas.width() - size.width()) / 2;
    int y = canvas.top() + BorderDistance;
    if (m_alignment & Qt::AlignBottom)
        y = canvas.bottom() - BorderDistance - size.height() + 1;
    else if (m_alignment & Qt::AlignVCenter)
        y = canvas.top() + (canvas.height() - size.height()) / 2;
    result.frame = QRect(QPoint(x, y), size);
    for (int i = 0; i < count; ++i) {
        result.entries[i].rect = QRect(x + Padding + (i % columns) * entryWidth,
                                       y + Padding + (i / columns) * entryHeight,
                                       entryWidth,
                                       entryHeight);
    }
    return result;
}

QRect PlotLegendItem::geometry(const QRectF &canvasRect) const
{
    return layout(canvasRect).frame;
}

QList<QRect> PlotLegendItem::legendGeometries(const PlotItem *item) const
{
    QList<QRect> rects;
    if (!plot())
        return rects;
    for (const Entry &entry : layout(plot()->canvas()->contentsRect()).entries) {
        if (entry.item == item)
            rects.append(entry.rect);
    }
    return rects;
}

void PlotLegendItem::draw(QPainter *painter,
                          const ScaleMap &,
                          const ScaleMap &,
                          const QRectF &canvasRect) const
{
    const Layout l = layout(canvasRect);
    if (l.entries.isEmpty())
        return;
    painter->save();
    painter->setFont(plot()->canvas()->font());
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_backgroundBrush);
    painter->drawRect(l.frame);
    for (const Entry &entry : l.entries) {
        Legend::drawIdentifier(
            painter,
            QRectF(entry.rect.left(), entry.rect.top(), IdentifierWidth, entry.rect.height()),
            entry.data);
        painter->setPen(m_textPen);
        painter->drawText(entry.rect.adjusted(IdentifierWidth + Spacing, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          entry.data.title);
    }
    painter->restore();
}

} // namespace Lzk
