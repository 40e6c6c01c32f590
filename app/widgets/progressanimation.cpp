#include "progressanimation.h"

#include "busyanimation.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>

namespace Lzk {

ProgressAnimation::ProgressAnimation(QWidget *parent)
    : QWidget(parent)
    , m_explanationLabel(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
    , m_watched(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_explanationLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    layout->addWidget(m_cancelButton);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressAnimation::cancelRequested);
    setAutoFillBackground(true);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void ProgressAnimation::setBusy(bool busy)
{
    if (!busy) {
        hide();
        return;
    }
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    raise();
    show();
    updatePlacement();
}

void ProgressAnimation::setProgress(double fraction)
{
    if (fraction < 0.0) {
        m_progressBar->setMaximum(0);
        return;
    }
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(int(std::round(fraction * 100.0)));
}

void ProgressAnimation::setExplanation(const QString &text)
{
    m_explanationLabel->setText(text);
    if (isVisible()) {
        adjustSize();
        updatePlacement();
    }
}

void ProgressAnimation::updatePlacement()
{
    centreOnParent(this);
}

bool ProgressAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        updatePlacement();
    return QWidget::eventFilter(watched, event);
}

void ProgressAnimation::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Lzk
