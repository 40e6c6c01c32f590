#include "verticallabel.h"

#include <QPainter>

namespace Lzk {

QSize VerticalLabel::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize VerticalLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

void VerticalLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(0, height() - 1);
    painter.rotate(270);
    painter.drawText(QRect(0, 0, height(), width()), int(alignment()), text());
}

} // namespace Lzk
