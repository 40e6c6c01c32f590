#pragma once

#include <QLabel>
#include <QPointer>

class QMovie;

namespace Lzk {

// Moves the widget to the centre of its parent (integer halves).
void centreOnParent(QWidget *widget);
// Raises, shows, starts and centres; or stops and hides.
void setMovieBusy(QWidget *widget, QMovie *movie, bool busy);

// An animated GIF centred on its parent while a background task runs.
class BusyAnimation : public QLabel
{
    Q_OBJECT
public:
    BusyAnimation(const QString &fileName, QWidget *parent);

    void setBusy(bool busy);
    bool isBusy() const;
    void updatePlacement() { centreOnParent(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMovie *m_movie = nullptr; // child
    QPointer<QWidget> m_watched;
};

} // namespace Lzk
