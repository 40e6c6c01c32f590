#include "glassoverlay.h"

#include <QEvent>

namespace Lzk {

GlassOverlay::GlassOverlay(QWidget *parent)
    : QFrame(parent)
    , m_watched(parent)
{
    hide();
}

void GlassOverlay::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        adaptSize();
        setFocus(Qt::OtherFocusReason);
        if (m_watched)
            m_watched->installEventFilter(this);
        show();
    } else {
        if (m_watched)
            m_watched->removeEventFilter(this);
        hide();
    }
}

void GlassOverlay::setStartYPx(int y)
{
    m_startYPx = y;
    if (m_active)
        adaptSize();
}

void GlassOverlay::adaptSize()
{
    if (!m_watched)
        return;
    move(0, m_startYPx);
    setFixedSize(m_watched->width(), std::max(0, m_watched->height() - m_startYPx));
}

bool GlassOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::Resize) {
            adaptSize();
        } else if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void GlassOverlay::showEvent(QShowEvent *event)
{
    raise();
    QFrame::showEvent(event);
}

} // namespace Lzk
