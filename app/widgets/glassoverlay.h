#pragma once

#include <QFrame>
#include <QPointer>

namespace Lzk {

// Covers its parent from a start height downwards and takes the keyboard, so no shortcut of
// the window fires while it is active. Subclasses add the buttons and texts.
class GlassOverlay : public QFrame
{
    Q_OBJECT
public:
    explicit GlassOverlay(QWidget *parent);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setStartYPx(int y);
    int startYPx() const { return m_startYPx; }
    void adaptSize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_watched;
    int m_startYPx = 0;
    bool m_active = false;
};

} // namespace Lzk
