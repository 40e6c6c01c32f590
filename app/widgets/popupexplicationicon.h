#pragma once

#include <QLabel>
#include <QPointer>

namespace Lzk {

// An icon that opens an explanation in a frameless pop-up below itself when clicked. The
// pop-up follows the window and closes on a click into the window.
class PopUpExplicationIcon : public QLabel
{
    Q_OBJECT
public:
    explicit PopUpExplicationIcon(QWidget *parent);
    PopUpExplicationIcon(const QPixmap &pixmap, QWidget *parent);
    ~PopUpExplicationIcon() override;

    void setExplanation(const QString &text);
    bool isActive() const;
    void setActive(bool active);
    void updatePopUpPosition();
    QLabel *popUp() const { return m_popUp; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_popUp; // child of the window, which may go first
};

} // namespace Lzk
