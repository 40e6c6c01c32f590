#include "centredoverlay.h"

#include "busyanimation.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>

namespace Lzk {

CentredOverlay::CentredOverlay(QWidget *parent)
    : QWidget(parent)
    , m_watched(parent)
{
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void CentredOverlay::updatePlacement()
{
    centreOnParent(this);
}

bool CentredOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        updatePlacement();
    return QWidget::eventFilter(watched, event);
}

void CentredOverlay::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Lzk
