#include "pieplot.h"

#include <base/plot/legend.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Lzk {

void PieMarker::setParts(QList<Part> parts)
{
    m_parts = std::move(parts);
    itemChanged();
}

void PieMarker::setGeometry(int diameter, const QPoint &position)
{
    m_diameter = diameter;
    m_position = position;
    itemChanged();
}

void PieMarker::setPen(QPen pen)
{
    m_pen = std::move(pen);
    itemChanged();
}

void PieMarker::draw(QPainter *painter,
                     const ScaleMap &,
                     const ScaleMap &,
                     const QRectF &canvasRect) const
{
    if (m_parts.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(m_pen);
    const QPoint topLeft(int(std::round(canvasRect.left())), int(std::round(canvasRect.top())));
    const QRect square(topLeft + m_position, QSize(m_diameter, m_diameter));
    int start = 4320; // 12 o'clock
    for (const Part &part : m_parts) {
        painter->save();
        painter->setBrush(part.brush);
        if (part.span != 0)
            painter->drawPie(square, -start, -part.span);
        painter->restore();
        start += part.span;
    }
}

PiePlot::PiePlot(QWidget *parent)
    : Plot(parent)
    , m_marker(new PieMarker)
{
    insertLegend(new Legend, RightLegend);
    enableAxis(yLeft, false);
    enableAxis(xBottom, false);
    m_marker->attach(this);
}

QList<int> PiePlot::spansFor(const QList<double> &values)
{
    QList<double> clean;
    clean.reserve(values.size());
    for (const double v : values)
        clean.append(std::isfinite(v) && v > 0.0 ? v : 0.0);
    const double sum = std::accumulate(clean.cbegin(), clean.cend(), 0.0);
    if (clean.isEmpty() || sum <= 0.0)
        return {};
    const double scale = FullCircle / sum;
    QList<int> spans;
    QList<std::pair<double, int>> remainders; // remainder, index
    int total = 0;
    for (int j = 0; j < clean.size(); ++j) {
        const double a = clean.at(j) * scale;
        const int span = int(a);
        spans.append(span);
        remainders.append({a - span, j});
        total += span;
    }
    // Stable: among equal remainders the earlier slice gets the sixteenth first.
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto &a, const auto &b) {
        return a.first > b.first;
    });
    for (int k = 0; total < FullCircle && k < remainders.size(); ++k, ++total)
        ++spans[remainders.at(k).second];
    return spans;
}

void PiePlot::updateMarker()
{
    const qsizetype n = std::min(m_configuration.size(), m_values.size());
    const QList<int> spans = spansFor(m_values.first(n));
    QList<PieMarker::Part> parts;
    for (int j = 0; j < spans.size(); ++j)
        parts.append({spans.at(j), m_configuration.at(j).brush});
    m_marker->setParts(parts);
}

void PiePlot::configurePie(const QList<Config> &configuration)
{
    m_configuration = configuration;
    m_values.resize(configuration.size(), 0.0);
    updateMarker();
    replot();
}

void PiePlot::setValues(const QList<double> &values)
{
    m_values = values;
    updateMarker();
    replot();
}

QColor PiePlot::separatorColor() const
{
    return m_marker->pen().color();
}

void PiePlot::setSeparatorColor(const QColor &color)
{
    m_marker->setPen(QPen(color));
}

void PiePlot::updateMarkerGeometry()
{
    const int diameter = std::min(width(), height()) - 2 * m_margin;
    m_marker->setGeometry(diameter,
                          QPoint(int(std::round((width() - diameter) * 0.5)),
                                 int(std::round((height() - diameter) * 0.5))));
}

void PiePlot::resizeEvent(QResizeEvent *event)
{
    updateMarkerGeometry();
    Plot::resizeEvent(event);
}

void PiePlot::showEvent(QShowEvent *event)
{
    updateMarkerGeometry();
    Plot::showEvent(event);
}

} // namespace Lzk
