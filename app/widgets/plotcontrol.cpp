#include "plotcontrol.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace Lzk {

PlotControl::PlotControl(QWidget *parent)
    : PlotControl(TopLeft, parent)
{}

PlotControl::PlotControl(Position position, QWidget *parent)
    : QWidget(parent)
    , m_effect(new QGraphicsOpacityEffect(this))
    , m_watched(parent)
    , m_position(position)
{
    m_effect->setOpacity(m_defaultOpacity);
    setGraphicsEffect(m_effect);
    setCursor(Qt::ArrowCursor);
    updateCoordinate();
    if (position != TopLeft && parent)
        parent->installEventFilter(this);
}

void PlotControl::setDefaultOpacity(double opacity)
{
    m_defaultOpacity = opacity;
    m_effect->setOpacity(opacity);
}

double PlotControl::opacity() const
{
    return m_effect->opacity();
}

void PlotControl::updateCoordinate()
{
    const QWidget *parent = m_watched;
    switch (m_position) {
    case TopLeft:
        move(Inset, Inset);
        break;
    case TopRight:
        if (parent)
            move(parent->width() - width() - Inset, Inset);
        break;
    case BottomRight:
        if (parent)
            move(parent->width() - width() - Inset, parent->height() - height() - Inset);
        break;
    }
}

bool PlotControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched
        && (event->type() == QEvent::Resize || event->type() == QEvent::ShowToParent)) {
        updateCoordinate();
    }
    return QWidget::eventFilter(watched, event);
}

void PlotControl::enterEvent(QEnterEvent *event)
{
    raise();
    m_effect->setOpacity(HoveredOpacity);
    QWidget::enterEvent(event);
}

void PlotControl::leaveEvent(QEvent *event)
{
    m_effect->setOpacity(m_defaultOpacity);
    QWidget::leaveEvent(event);
}

} // namespace Lzk
