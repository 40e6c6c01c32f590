#pragma once

#include "centredoverlay.h"

class QLabel;
class QMovie;

namespace Lzk {

// A busy animation with an explanation above it, centred on its parent; styled through the
// style sheet (background, border).
class ExtendedBusyAnimation : public CentredOverlay
{
    Q_OBJECT
public:
    ExtendedBusyAnimation(const QString &fileName, QWidget *parent);

    void setBusy(bool busy);
    bool isBusy() const;
    void setExplanation(const QString &text);
    QString explanation() const;

private:
    QMovie *m_movie = nullptr;            // child
    QLabel *m_explanationLabel = nullptr; // child
    QLabel *m_movieLabel = nullptr;       // child
};

} // namespace Lzk
