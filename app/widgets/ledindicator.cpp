#include "ledindicator.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace Lzk {

LedIndicator::LedIndicator(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QPropertyAnimation(this, "color", this))
{
    m_animation->setEasingCurve(QEasingCurve::InOutCirc);
    // Ping-pong until stopped.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        const QVariant start = m_animation->startValue();
        m_animation->setStartValue(m_animation->endValue());
        m_animation->setEndValue(start);
        m_animation->start();
    });
}

void LedIndicator::setBrush(const QBrush &brush)
{
    m_animation->stop();
    m_brush = brush;
    update();
}

void LedIndicator::setBlinkingColor(const QColor &a, const QColor &b, int periodMs)
{
    m_animation->stop();
    m_brush = QBrush(a);
    m_animation->setStartValue(a);
    m_animation->setEndValue(b);
    m_animation->setDuration(periodMs / 2);
    m_animation->start();
}

bool LedIndicator::isBlinking() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void LedIndicator::setColorInternal(const QColor &color)
{
    m_brush.setColor(color);
    update();
}

void LedIndicator::setRectangular(bool rectangular)
{
    m_rectangular = rectangular;
    update();
}

void LedIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_brush);
    if (m_rectangular) {
        painter.drawRect(contentsRect());
        return;
    }
    painter.drawEllipse(QRect(
        QPoint((width() - m_ledSize.width()) / 2, (height() - m_ledSize.height()) / 2), m_ledSize));
}

} // namespace Lzk
