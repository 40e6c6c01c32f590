#include "plottext.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Lzk {

QSizeF PlotText::textSize(const QFont &font) const
{
    return QFontMetricsF(font).size(0, m_text);
}

void PlotText::draw(QPainter *painter, const QRectF &rect, int flags) const
{
    painter->save();
    if (m_backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(rect, m_backgroundBrush);
    if (m_color.isValid())
        painter->setPen(m_color);
    painter->drawText(rect, flags, m_text);
    painter->restore();
}

} // namespace Lzk
