#include "clickableicon.h"

namespace Lzk {

ClickableIcon::ClickableIcon(const QIcon &icon, const QSize &size, QWidget *parent)
    : QLabel(parent)
    , m_icon(icon)
    , m_size(size)
{
    setCursor(Qt::ArrowCursor);
    setPixmap(m_icon.pixmap(m_size, QIcon::Normal, QIcon::Off));
}

void ClickableIcon::updateCurrentPixmap()
{
    setPixmap(m_icon.pixmap(m_size, m_hovered ? QIcon::Active : QIcon::Normal, QIcon::Off));
}

void ClickableIcon::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void ClickableIcon::enterEvent(QEnterEvent *event)
{
    if (!m_hovered) {
        m_hovered = true;
        updateCurrentPixmap();
    }
    QLabel::enterEvent(event);
}

void ClickableIcon::leaveEvent(QEvent *event)
{
    if (m_hovered) {
        m_hovered = false;
        updateCurrentPixmap();
    }
    QLabel::leaveEvent(event);
}

} // namespace Lzk
