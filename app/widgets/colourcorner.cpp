#include "colourcorner.h"

#include <QLinearGradient>
#include <QPainter>

namespace Lzk {

void ColourCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double h = height();
    QLinearGradient gradient(QPointF(0, 0), QPointF(0.7 * w, 0.7 * h));
    gradient.setColorAt(0, m_colour);
    gradient.setColorAt(1, Qt::transparent);
    painter.setBrush(gradient);
    painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(0, h)}));
}

} // namespace Lzk
