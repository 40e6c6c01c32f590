#include "extendedbusyanimation.h"

#include "busyanimation.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace Lzk {

ExtendedBusyAnimation::ExtendedBusyAnimation(const QString &fileName, QWidget *parent)
    : QWidget(parent)
    , m_movie(new QMovie(fileName, "gif", this))
    , m_explanationLabel(new QLabel(this))
    , m_movieLabel(new QLabel(this))
    , m_watched(parent)
{
    m_movieLabel->setMovie(m_movie);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_explanationLabel);
    layout->addWidget(m_movieLabel, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void ExtendedBusyAnimation::setBusy(bool busy)
{
    if (busy) {
        raise();
        show();
        m_movie->start();
        updatePlacement();
    } else {
        m_movie->stop();
        hide();
    }
}

bool ExtendedBusyAnimation::isBusy() const
{
    return m_movie->state() == QMovie::Running;
}

void ExtendedBusyAnimation::setExplanation(const QString &text)
{
    m_explanationLabel->setText(text);
    if (isVisible()) {
        layout()->activate();
        updatePlacement();
    }
}

QString ExtendedBusyAnimation::explanation() const
{
    return m_explanationLabel->text();
}

void ExtendedBusyAnimation::updatePlacement()
{
    centreOnParent(this);
}

bool ExtendedBusyAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        updatePlacement();
    return QWidget::eventFilter(watched, event);
}

void ExtendedBusyAnimation::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Lzk
