#pragma once

#include <QPointer>
#include <QWidget>

namespace Lzk {

// A widget that stays centred on its parent and paints its style sheet background; base of
// the overlays shown while a task runs.
class CentredOverlay : public QWidget
{
    Q_OBJECT
public:
    void updatePlacement();

protected:
    explicit CentredOverlay(QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_watched;
};

} // namespace Lzk
