#include "levelmeter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPaintEvent>
#include <QTimerEvent>

#include <cmath>

namespace Lzk {

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
    , m_clock(monotonicMs)
{
    updateShape();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelMeter::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
}

qint64 LevelMeter::now() const
{
    return m_clock();
}

double LevelMeter::level() const
{
    return m_emptyLevel + m_currentLevel * (m_fullLevel - m_emptyLevel);
}

void LevelMeter::setLevel(double level)
{
    const double n = (level - m_emptyLevel) / (m_fullLevel - m_emptyLevel);
    if (m_peakHoldMode == NoHold || n > m_currentLevel) {
        m_peakLevel = m_currentLevel = n;
        m_decayStartMs = now();
        if (m_peakHoldMode == NoHold) {
            update();
            return;
        }
    }
    if (n > m_heldPeak) {
        m_heldPeak = m_currentLevel;
        m_peakHoldStartMs = now();
    }
    update();
}

void LevelMeter::setColorScheme(const QColor &low, const QColor &mid, const QColor &high, double section)
{
    m_lowColour = low;
    m_midColour = mid;
    m_highColour = high;
    m_colourSection = section;
}

void LevelMeter::setRange(double a, double b)
{
    m_emptyLevel = m_inverted ? b : a;
    m_fullLevel = m_inverted ? a : b;
}

void LevelMeter::setInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    m_inverted = inverted;
    std::swap(m_emptyLevel, m_fullLevel);
}

void LevelMeter::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    updateShape();
}

void LevelMeter::setWidth(int width)
{
    m_barWidth = width;
    updateShape();
}

void LevelMeter::updateShape()
{
    if (m_orientation == Qt::Vertical) {
        setMinimumWidth(m_barWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    } else {
        setMinimumHeight(m_barWidth);
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    }
}

void LevelMeter::reset()
{
    m_heldPeak = m_peakLevel = m_currentLevel = 0.0;
    update();
}

void LevelMeter::updatePeakHoldLevel()
{
    m_heldPeak = m_currentLevel;
    m_peakHoldStartMs = now();
}

void LevelMeter::updateTimerState()
{
    const bool shouldRun = isEnabled() && isVisible();
    if (shouldRun && m_timerId == 0) {
        m_decayStartMs = m_peakHoldStartMs = now();
        m_timerId = startTimer(RedrawInterval, Qt::CoarseTimer);
    } else if (!shouldRun && m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void LevelMeter::redrawTick()
{
    if (m_peakHoldMode == NoHold)
        return;
    const qint64 t = now();
    m_currentLevel = std::max(0.0, m_peakLevel - (t - m_decayStartMs) * m_decayRate);
    const bool latched = m_peakHoldMode == HoldWithClipLatch && m_heldPeak >= 1.0;
    if (t - m_peakHoldStartMs > PeakHoldMs && !latched) {
        m_heldPeak = m_currentLevel;
        m_peakHoldStartMs = t;
    }
    update();
}

void LevelMeter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        redrawTick();
    else
        QWidget::timerEvent(event);
}

void LevelMeter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reset();
    updateTimerState();
}

void LevelMeter::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimerState();
}

void LevelMeter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    updateTimerState();
}

// The part of r that a fraction (clamped to 0..1) fills from the empty end.
QRectF LevelMeter::barPart(const QRectF &r, double fraction) const
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    if (m_orientation == Qt::Vertical) {
        const double length = std::round(f * r.height());
        return m_inverted ? QRectF(r.left(), r.top(), r.width(), length)
                          : QRectF(r.left(), r.bottom() - length, r.width(), length);
    }
    const double length = std::round(f * r.width());
    return m_inverted ? QRectF(r.right() - length, r.top(), length, r.height())
                      : QRectF(r.left(), r.top(), length, r.height());
}

void LevelMeter::fillRoundedBar(QPainter &painter, const QRectF &rect, const QBrush &brush) const
{
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, m_cornerRadius, m_cornerRadius);
    if (m_leftSideUnrounded) {
        // Square corners on the first half of the thickness.
        const QRectF half = m_orientation == Qt::Vertical
                                ? QRectF(rect.left(), rect.top(), rect.width() / 2, rect.height())
                                : QRectF(rect.left(), rect.top(), rect.width(), rect.height() / 2);
        painter.fillRect(half, brush);
    }
}

void LevelMeter::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(event->rect(), palette().brush(QPalette::Window));

    const QRectF r = contentsRect();
    QBrush background = m_background;
    if (!isEnabled())
        background.setStyle(Qt::Dense4Pattern);
    else if (m_heldPeak >= 1.0)
        background = m_backgroundAlarm;
    fillRoundedBar(painter, r, background);
    if (!isEnabled())
        return;

    const QRectF full = barPart(r, 1.0);
    QPointF emptyEnd;
    QPointF fullEnd;
    if (m_orientation == Qt::Vertical) {
        emptyEnd = m_inverted ? full.topLeft() : full.bottomLeft();
        fullEnd = m_inverted ? full.bottomLeft() : full.topLeft();
    } else {
        emptyEnd = m_inverted ? full.topRight() : full.topLeft();
        fullEnd = m_inverted ? full.topLeft() : full.topRight();
    }
    m_gradient = QLinearGradient(emptyEnd, fullEnd);
    m_gradient.setColorAt(0.0, m_lowColour);
    m_gradient.setColorAt(m_colourSection, m_midColour);
    m_gradient.setColorAt(1.0, m_highColour);
    const QBrush gradientBrush(m_gradient);

    if (m_heldPeak > 0.0) {
        // Up to 4 pixels from the held peak's boundary towards the empty end.
        const QRectF held = barPart(r, m_heldPeak);
        QRectF marker = held;
        if (m_orientation == Qt::Vertical) {
            marker.setHeight(std::min(4.0, held.height()));
            if (m_inverted)
                marker.moveBottom(held.bottom());
        } else {
            marker.setWidth(std::min(4.0, held.width()));
            if (!m_inverted)
                marker.moveRight(held.right());
        }
        painter.fillRect(marker, gradientBrush);
    }

    if (m_currentLevel > 0.0)
        fillRoundedBar(painter, barPart(r, m_currentLevel), gradientBrush);

    if (!m_inlineText.isEmpty()) {
        painter.save();
        painter.translate(r.bottomLeft());
        painter.rotate(270);
        painter.setPen(m_textColour);
        painter.setBrush(m_textColour);
        const bool vertical = m_orientation == Qt::Vertical;
        const QRectF textRect(m_textPadding, 0, vertical ? r.height() : r.width(), vertical ? r.width() : r.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_inlineText);
        painter.restore();
    }
}

} // namespace Lzk
