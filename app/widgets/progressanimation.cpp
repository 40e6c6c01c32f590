#include "progressanimation.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace Lzk {

ProgressAnimation::ProgressAnimation(QWidget *parent)
    : CentredOverlay(parent)
    , m_explanationLabel(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_explanationLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    layout->addWidget(m_cancelButton);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressAnimation::cancelRequested);
    setAutoFillBackground(true);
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

} // namespace Lzk
