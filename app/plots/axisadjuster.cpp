#include "axisadjuster.h"

#include <app/core/widgethelpers.h>
#include <base/plot/plot.h>
#include <base/plot/scalewidget.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QMouseEvent>

#include <cmath>

namespace Lzk {

namespace {

const char *const EditedProperty = "isEdited";

} // namespace

AxisAdjuster::AxisAdjuster(
    int axis, double lowestLimit, double highestLimit, double step, Plot *plot)
    : QObject(plot)
    , m_axisWidget(plot ? plot->axisWidget(axis) : nullptr)
    , m_plotWidget(plot)
    , m_plot(plot)
    , m_axis(axis)
    , m_lowestLimit(lowestLimit)
    , m_highestLimit(highestLimit)
    , m_step(step)
{
    m_lowerBox = new QDoubleSpinBox(m_axisWidget);
    m_upperBox = new QDoubleSpinBox(m_axisWidget);
    if (m_axisWidget)
        m_axisWidget->installEventFilter(this);
    m_lowerBox->installEventFilter(this);
    m_upperBox->installEventFilter(this);

    const int decimals = step > 0.0 ? std::max(0, int(std::ceil(-std::log10(step)))) : 0;
    for (QDoubleSpinBox *box : {m_lowerBox, m_upperBox}) {
        box->setDecimals(decimals);
        box->setSingleStep(step);
    }
    m_upperBox->setMaximum(highestLimit);
    m_lowerBox->setMaximum(m_upperBox->value() - step);
    m_upperBox->setMinimum(m_lowerBox->value() + step);
    m_lowerBox->setMinimum(lowestLimit);

    m_lowerBox->hide();
    m_upperBox->hide();
    if (m_axisWidget)
        m_axisWidget->setFocusPolicy(Qt::ClickFocus);

    connect(m_upperBox, &QDoubleSpinBox::valueChanged, this, &AxisAdjuster::setHiLimit);
    connect(m_lowerBox, &QDoubleSpinBox::valueChanged, this, &AxisAdjuster::setLoLimit);
    connect(m_upperBox, &QDoubleSpinBox::editingFinished, this, &AxisAdjuster::editedByUser);
    connect(m_lowerBox, &QDoubleSpinBox::editingFinished, this, &AxisAdjuster::editedByUser);
}

bool AxisAdjuster::isVertical() const
{
    return PlotAxis::isYAxis(m_axis);
}

void AxisAdjuster::setHiLimit(double hi)
{
    m_lowerBox->setMaximum(hi - m_step);
    emit limitsChanged(m_lowerBox->value(), hi);
}

void AxisAdjuster::setLoLimit(double lo)
{
    m_upperBox->setMinimum(lo + m_step);
    emit limitsChanged(lo, m_upperBox->value());
}

void AxisAdjuster::setInterval(const Interval &interval)
{
    if (interval.maxValue() == m_upperBox->value() && interval.minValue() == m_lowerBox->value())
        return;
    const bool wasBlocked = blockSignals(true);
    m_upperBox->setValue(interval.maxValue());
    m_lowerBox->setValue(interval.minValue());
    blockSignals(wasBlocked);
    emit limitsChanged(interval.minValue(), interval.maxValue());
}

void AxisAdjuster::setCmapLimitBoxesShown(bool shown)
{
    if (shown) {
        if (m_plotWidget)
            setInterval(m_plot->axisInterval(m_axis));
        m_lowerBox->show();
        m_upperBox->show();
    } else {
        m_lowerBox->hide();
        m_upperBox->hide();
    }
    updateStyle();
}

void AxisAdjuster::toggleCmapLimitBoxes()
{
    setCmapLimitBoxesShown(m_lowerBox->isHidden());
}

void AxisAdjuster::forceClose()
{
    setCmapLimitBoxesShown(false);
}

void AxisAdjuster::updateStyle()
{
    if (m_axisWidget)
        setStyleProperty(m_axisWidget, EditedProperty, m_hovered || m_lowerBox->isVisible());
}

void AxisAdjuster::updateLimitBoxSizes()
{
    if (!m_axisWidget)
        return;
    for (QDoubleSpinBox *box : {m_lowerBox, m_upperBox}) {
        if (isVertical())
            box->setFixedWidth(m_axisWidget->width());
        else
            box->setFixedHeight(m_axisWidget->height());
    }
}

void AxisAdjuster::updateLimitBoxPositions()
{
    if (!m_axisWidget)
        return;
    if (isVertical()) {
        m_upperBox->move(0, 0);
        m_lowerBox->move(0, m_axisWidget->height() - m_lowerBox->height());
    } else {
        m_lowerBox->move(0, 0);
        m_upperBox->move(m_axisWidget->width() - m_upperBox->width(), 0);
    }
}

bool AxisAdjuster::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut: {
        const QWidget *focus = QApplication::focusWidget();
        if (focus != m_lowerBox && focus != m_upperBox && focus != m_axisWidget) {
            m_lowerBox->hide();
            m_upperBox->hide();
            updateStyle();
        }
        break;
    }
    case QEvent::Resize:
        if (watched == m_axisWidget)
            updateLimitBoxSizes();
        updateLimitBoxPositions();
        break;
    default:
        break;
    }
    if (watched == m_axisWidget && m_plotWidget) {
        switch (event->type()) {
        case QEvent::Enter:
            if (m_plotWidget->isEnabled()) {
                m_hovered = true;
                setStyleProperty(m_axisWidget, EditedProperty, true);
            }
            break;
        case QEvent::Leave:
            m_hovered = false;
            setStyleProperty(m_axisWidget, EditedProperty, m_lowerBox->isVisible());
            break;
        case QEvent::MouseButtonPress: {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const bool onBox = (m_lowerBox->isVisible() && m_lowerBox->geometry().contains(pos))
                               || (m_upperBox->isVisible() && m_upperBox->geometry().contains(pos));
            if (m_plotWidget->isEnabled() && !onBox && m_axisWidget->rect().contains(pos))
                toggleCmapLimitBoxes();
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Lzk
