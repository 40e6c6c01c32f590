#pragma once

#include "centredoverlay.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace Lzk {

// An overlay centred on its parent during a long computation: explanation, progress (or a
// busy indicator) and a Cancel button.
class ProgressAnimation : public CentredOverlay
{
    Q_OBJECT
public:
    explicit ProgressAnimation(QWidget *parent);

    void setBusy(bool busy);
    // 0 … 1; negative shows the busy indicator.
    void setProgress(double fraction);
    void setExplanation(const QString &text);

    QProgressBar *progressBar() const { return m_progressBar; }
    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    void cancelRequested();

private:
    QLabel *m_explanationLabel = nullptr;  // child
    QProgressBar *m_progressBar = nullptr; // child
    QPushButton *m_cancelButton = nullptr; // child
};

} // namespace Lzk
