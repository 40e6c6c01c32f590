#pragma once

#include <QColor>
#include <QWidget>

namespace Lzk {

// A triangle in the top-left corner that fades from the colour to transparent; marks a panel
// (a channel strip) with its colour.
class ColourCorner : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    void setColor(const QColor &color) { m_colour = color; }
    QColor color() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour{Qt::red};
};

} // namespace Lzk
