#include "popupexplicationicon.h"

#include <app/core/widgethelpers.h>

#include <QEvent>

namespace Lzk {

namespace {

const char *const ActiveProperty = "isActive";

} // namespace

PopUpExplicationIcon::PopUpExplicationIcon(QWidget *parent)
    : QLabel(parent)
    , m_window(parent ? parent->window() : nullptr)
{
    m_popUp = new QLabel(m_window, Qt::Tool | Qt::FramelessWindowHint);
    m_popUp->setWordWrap(true);
    m_popUp->setTextFormat(Qt::RichText);
    m_popUp->setProperty("popUp", true);
    m_popUp->hide();
    setCursor(Qt::WhatsThisCursor);
    if (m_window)
        m_window->installEventFilter(this);
}

PopUpExplicationIcon::PopUpExplicationIcon(const QPixmap &pixmap, QWidget *parent)
    : PopUpExplicationIcon(parent)
{
    setPixmap(pixmap);
}

PopUpExplicationIcon::~PopUpExplicationIcon()
{
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_popUp.data();
}

void PopUpExplicationIcon::setExplanation(const QString &text)
{
    if (m_popUp)
        m_popUp->setText(text);
}

bool PopUpExplicationIcon::isActive() const
{
    return m_popUp && m_popUp->isVisible();
}

void PopUpExplicationIcon::setActive(bool active)
{
    if (!m_popUp)
        return;
    if (active)
        updatePopUpPosition();
    m_popUp->setVisible(active);
    setStyleProperty(this, ActiveProperty, active);
}

void PopUpExplicationIcon::updatePopUpPosition()
{
    if (m_popUp)
        m_popUp->move(mapToGlobal(QPoint(0, height())));
}

void PopUpExplicationIcon::mousePressEvent(QMouseEvent *)
{
    setActive(!isActive());
}

bool PopUpExplicationIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && isActive()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            updatePopUpPosition();
            break;
        case QEvent::MouseButtonPress:
            setActive(false);
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void PopUpExplicationIcon::moveEvent(QMoveEvent *event)
{
    setActive(false);
    QLabel::moveEvent(event);
}

void PopUpExplicationIcon::hideEvent(QHideEvent *event)
{
    setActive(false);
    QLabel::hideEvent(event);
}

} // namespace Lzk
