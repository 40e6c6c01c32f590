#include "busyanimation.h"

#include <QEvent>
#include <QMovie>

namespace Lzk {

void centreOnParent(QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    const QRect own = widget->geometry();
    const QRect outer = parent->geometry();
    widget->move((outer.width() - own.width()) / 2, (outer.height() - own.height()) / 2);
}

void setMovieBusy(QWidget *widget, QMovie *movie, bool busy)
{
    if (busy) {
        widget->raise();
        widget->show();
        movie->start();
        centreOnParent(widget);
    } else {
        movie->stop();
        widget->hide();
    }
}

BusyAnimation::BusyAnimation(const QString &fileName, QWidget *parent)
    : QLabel(parent)
    , m_movie(new QMovie(fileName, "gif", this))
    , m_watched(parent)
{
    // The first frame gives the size.
    m_movie->start();
    setFixedSize(m_movie->currentPixmap().size());
    m_movie->stop();
    setMovie(m_movie);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void BusyAnimation::setBusy(bool busy)
{
    setMovieBusy(this, m_movie, busy);
}

bool BusyAnimation::isBusy() const
{
    return m_movie->state() == QMovie::Running;
}

bool BusyAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        updatePlacement();
    return QLabel::eventFilter(watched, event);
}

} // namespace Lzk
