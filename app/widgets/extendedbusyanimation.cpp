#include "extendedbusyanimation.h"

#include "busyanimation.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace Lzk {

ExtendedBusyAnimation::ExtendedBusyAnimation(const QString &fileName, QWidget *parent)
    : CentredOverlay(parent)
    , m_movie(new QMovie(fileName, "gif", this))
    , m_explanationLabel(new QLabel(this))
    , m_movieLabel(new QLabel(this))
{
    m_movieLabel->setMovie(m_movie);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_explanationLabel);
    layout->addWidget(m_movieLabel, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ExtendedBusyAnimation::setBusy(bool busy)
{
    setMovieBusy(this, m_movie, busy);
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

} // namespace Lzk
