#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

class QFont;
class QPainter;
class QRectF;
class QSizeF;

namespace Lzk {

// A text of a plot (tick label, title, tracker) with an optional colour and background.
class PlotText
{
public:
    PlotText() = default;
    PlotText(const QString &text) // implicit: labels are mostly plain strings
        : m_text(text)
    {}

    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Invalid: the painter's pen colour.
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    QBrush backgroundBrush() const { return m_backgroundBrush; }
    void setBackgroundBrush(const QBrush &brush) { m_backgroundBrush = brush; }

    QSizeF textSize(const QFont &font) const;
    void draw(QPainter *painter, const QRectF &rect, int flags = Qt::AlignCenter) const;

    bool operator==(const PlotText &) const = default;

private:
    QString m_text;
    QColor m_color;
    QBrush m_backgroundBrush;
};

} // namespace Lzk
