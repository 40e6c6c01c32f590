#pragma once

#include <QBrush>
#include <QWidget>

class QPropertyAnimation;

namespace Lzk {

// A round (or rectangular) LED: steady in a brush, or fading between two colours.
class LedIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColorInternal)
public:
    explicit LedIndicator(QWidget *parent = nullptr);

    void setBrush(const QBrush &brush);
    QBrush brush() const { return m_brush; }
    // One full cycle a → b → a per period.
    void setBlinkingColor(const QColor &a, const QColor &b, int periodMs);
    bool isBlinking() const;
    QColor color() const { return m_brush.color(); }
    void setColorInternal(const QColor &color);
    void setRectangular(bool rectangular);
    const QPropertyAnimation *animation() const { return m_animation; }

    QSize sizeHint() const override { return m_ledSize; }
    QSize minimumSizeHint() const override { return m_ledSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_ledSize{24, 24};
    QBrush m_brush{Qt::NoBrush};
    bool m_rectangular = false;
    QPropertyAnimation *m_animation = nullptr; // child
};

} // namespace Lzk
