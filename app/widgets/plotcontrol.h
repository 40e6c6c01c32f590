#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace Lzk {

// A semi-transparent panel in a corner of a plot that becomes opaque under the mouse.
class PlotControl : public QWidget
{
    Q_OBJECT
public:
    enum Position { TopLeft = 0, TopRight = 1, BottomRight = 2 };

    static constexpr int Inset = 5;
    static constexpr double HoveredOpacity = 0.99;

    explicit PlotControl(QWidget *parent = nullptr);
    PlotControl(Position position, QWidget *parent = nullptr);

    void setDefaultOpacity(double opacity);
    double opacity() const;
    void updateCoordinate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QGraphicsOpacityEffect *m_effect = nullptr; // owned by the widget
    QPointer<QWidget> m_watched;
    Position m_position = TopLeft;
    double m_defaultOpacity = 0.7;
};

} // namespace Lzk
