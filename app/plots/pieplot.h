#pragma once

#include <base/plot/plot.h>
#include <base/plot/plotitem.h>

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPoint>

namespace Lzk {

// The slices of a pie, drawn clockwise from 12 o'clock. Spans are in 1/16 degree.
class PieMarker : public PlotItem
{
public:
    struct Part
    {
        int span = 0;
        QBrush brush;

        bool operator==(const Part &) const = default;
    };

    int rtti() const override { return Rtti_PlotUserItem; }

    void setParts(QList<Part> parts);
    const QList<Part> &parts() const { return m_parts; }
    void setGeometry(int diameter, const QPoint &position);
    int diameter() const { return m_diameter; }
    QPoint position() const { return m_position; }
    void setPen(QPen pen);
    QPen pen() const { return m_pen; }

    void draw(QPainter *painter,
              const ScaleMap &xMap,
              const ScaleMap &yMap,
              const QRectF &canvasRect) const override;

private:
    QList<Part> m_parts;
    int m_diameter = 300;
    QPoint m_position{10, 10};
    QPen m_pen{Qt::black};
};

// Non-negative values as the slices of a pie whose spans add up to the full circle.
class PiePlot : public Plot
{
    Q_OBJECT
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor)
public:
    static constexpr int FullCircle = 5760;

    struct Config
    {
        QBrush brush;
        QString label; // kept for the owner, not drawn
    };

    explicit PiePlot(QWidget *parent = nullptr);

    void configurePie(const QList<Config> &configuration);
    // Drawn up to the shorter of values and configuration; negative and NaN values count as 0.
    void setValues(const QList<double> &values);
    QColor separatorColor() const;
    void setSeparatorColor(const QColor &color);
    void updateMarkerGeometry();
    const PieMarker *marker() const { return m_marker; }

    // Largest-remainder spans of the values, in 1/16 degree.
    static QList<int> spansFor(const QList<double> &values);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateMarker();

    int m_margin = 10;
    PieMarker *m_marker = nullptr; // attached, deleted by the plot
    QList<Config> m_configuration;
    QList<double> m_values;
};

} // namespace Lzk
