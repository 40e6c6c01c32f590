#include "fancyslider.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace Lzk {

void FancySlider::setMarkerValue(std::optional<int> value)
{
    if (value == m_markerValue)
        return;
    m_markerValue = value;
    update();
}

int FancySlider::rightPadding() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    return width() - 1 - groove.right();
}

QPolygon FancySlider::markerPolygon() const
{
    if (!m_markerValue)
        return {};
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    option.sliderPosition = *m_markerValue;
    const QRect markerHandle
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QRect bar = groove;
    if (orientation() == Qt::Horizontal) {
        const int centre = (markerHandle.left() + markerHandle.right()) / 2;
        bar.setLeft(centre - m_markerWidth / 2);
        bar.setWidth(m_markerWidth);
    } else {
        const int centre = (markerHandle.top() + markerHandle.bottom()) / 2;
        bar.setTop(centre - m_markerWidth / 2);
        bar.setHeight(m_markerWidth);
    }
    return QPolygon(bar).subtracted(QPolygon(handle));
}

void FancySlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (!m_markerValue)
        return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_markerColor);
    painter.drawPolygon(markerPolygon(), Qt::OddEvenFill);
    if (!m_extraFancy)
        return;

    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    option.sliderPosition = *m_markerValue;
    const QRect markerHandle
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int cy = (markerHandle.top() + markerHandle.bottom()) / 2;
    const int x = groove.left() - m_arrowPad;
    const QPolygon arrow({QPoint(x - m_arrowWidth, cy),
                          QPoint(x, cy + m_arrowHeight / 2),
                          QPoint(x, cy - m_arrowHeight / 2)});
    painter.drawPolygon(arrow);
    painter.setPen(m_markerColor);
    painter.setFont(font());
    painter.drawText(QPoint(groove.right() + m_textPad, cy + fontMetrics().capHeight() / 2),
                     QStringLiteral("Σ"));
}

} // namespace Lzk
