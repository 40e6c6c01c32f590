#include "scalelevelmeter.h"

#include <base/plot/scaleengine.h>
#include <base/plot/scalewidget.h>

#include <QBoxLayout>
#include <QMouseEvent>

namespace Lzk {

namespace {

constexpr int MaxMinorSteps = 5;

} // namespace

ScaleLevelMeter::ScaleLevelMeter(QWidget *parent)
    : QWidget(parent)
    , m_scale(new ScaleWidget(ScaleDraw::LeftScale, this))
    , m_meter(new LevelMeter(this))
{
    m_scale->setMargin(0);
    updateBasicLayout();
}

void ScaleLevelMeter::updateBasicLayout()
{
    m_meter->setOrientation(m_orientation);
    delete layout();
    QBoxLayout *box = nullptr;
    if (m_orientation == Qt::Vertical) {
        box = new QHBoxLayout(this);
        m_scale->setAlignment(ScaleDraw::LeftScale);
        m_meter->setContentsMargins(0, 8, 0, 6);
    } else {
        box = new QVBoxLayout(this);
        m_scale->setAlignment(ScaleDraw::TopScale);
        m_meter->setContentsMargins(8, 0, 15, 0);
    }
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(m_spacing);
    if (m_tightLayout)
        box->addStretch();
    box->addWidget(m_scale);
    box->addWidget(m_meter);
    if (m_tightLayout)
        box->addStretch();
}

void ScaleLevelMeter::adjustScaleBorders()
{
    const QRect meter = m_meter->contentsRect().translated(m_meter->pos());
    const QRect scale = m_scale->contentsRect().translated(m_scale->pos());
    int start = 0;
    int end = 0;
    if (m_orientation == Qt::Vertical) {
        start = meter.top() - scale.top();
        end = scale.bottom() - meter.bottom();
        if (m_inverted) {
            start += 1;
            end += 2;
        } else {
            end += 1;
        }
    } else {
        start = meter.left() - scale.left();
        end = scale.right() - meter.right();
    }
    m_scale->setBorderDist(start, end);
}

void ScaleLevelMeter::setRange(double minValue, double maxValue, int maxMajorSteps)
{
    m_meter->setRange(minValue, maxValue);
    setScaleRange(minValue, maxValue, maxMajorSteps);
}

void ScaleLevelMeter::setScaleRange(double minValue, double maxValue, int maxMajorSteps)
{
    m_scale->setScaleDiv(
        LinearScaleEngine(10.0).divideScale(minValue, maxValue, maxMajorSteps, MaxMinorSteps, 0.0));
}

void ScaleLevelMeter::setScaleDiv(const ScaleDiv &scaleDiv)
{
    m_scale->setScaleDiv(scaleDiv);
}

void ScaleLevelMeter::setScaleDraw(ScaleDraw *scaleDraw)
{
    m_scale->setScaleDraw(scaleDraw);
}

void ScaleLevelMeter::setTitle(const QString &title)
{
    m_scale->setTitle(title);
}

void ScaleLevelMeter::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    updateBasicLayout();
}

void ScaleLevelMeter::setTightLayout(bool tight)
{
    m_tightLayout = tight;
    updateBasicLayout();
}

void ScaleLevelMeter::setSpacing(int spacing)
{
    m_spacing = spacing;
    m_tightLayout = true;
    updateBasicLayout();
}

void ScaleLevelMeter::reset()
{
    m_meter->reset();
}

void ScaleLevelMeter::setLevel(double level)
{
    m_meter->setLevel(level);
}

double ScaleLevelMeter::level() const
{
    return m_meter->level();
}

void ScaleLevelMeter::setColorScheme(const QColor &low,
                                     const QColor &mid,
                                     const QColor &high,
                                     double section)
{
    m_meter->setColorScheme(low, mid, high, section);
}

void ScaleLevelMeter::setInverted(bool inverted)
{
    m_inverted = inverted;
    m_meter->setInverted(inverted);
}

void ScaleLevelMeter::setPeakHold(LevelMeter::PeakHoldMode mode)
{
    m_meter->setPeakHold(mode);
}

void ScaleLevelMeter::setBarWidth(int width)
{
    m_meter->setWidth(width);
}

void ScaleLevelMeter::setCornerRadius(double radius)
{
    m_meter->setCornerRadius(radius);
}

void ScaleLevelMeter::setLeftSideUnrounded(bool unrounded)
{
    m_meter->setLeftSideUnrounded(unrounded);
}

double ScaleLevelMeter::emptyLevel() const
{
    return m_meter->emptyLevel();
}

double ScaleLevelMeter::fullLevel() const
{
    return m_meter->fullLevel();
}

void ScaleLevelMeter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ScaleLevelMeter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    adjustScaleBorders();
}

} // namespace Lzk
