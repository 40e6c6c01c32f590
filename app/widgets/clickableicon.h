#pragma once

#include <QIcon>
#include <QLabel>

namespace Lzk {

// An icon that reacts to hover and emits clicked() on any mouse press.
class ClickableIcon : public QLabel
{
    Q_OBJECT
public:
    ClickableIcon(const QIcon &icon, const QSize &size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return m_size; }
    bool isHovered() const { return m_hovered; }
    // After the icon or the style changed.
    void updateCurrentPixmap();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QIcon m_icon;
    QSize m_size;
    bool m_hovered = false;
};

} // namespace Lzk
