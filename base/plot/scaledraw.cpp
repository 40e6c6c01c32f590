#include "scaledraw.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace Lzk {

Qt::Orientation ScaleDraw::orientation() const
{
    return m_alignment == LeftScale || m_alignment == RightScale ? Qt::Vertical : Qt::Horizontal;
}

void ScaleDraw::setScaleDiv(const ScaleDiv &scaleDiv)
{
    m_scaleDiv = scaleDiv;
    updateMap();
}

void ScaleDraw::setTransformation(ScaleMap::Transformation transformation)
{
    m_map.setTransformation(transformation);
}

void ScaleDraw::move(const QPointF &position)
{
    m_position = position;
    updateMap();
}

void ScaleDraw::setLength(double length)
{
    m_length = std::max(0.0, length);
    updateMap();
}

void ScaleDraw::updateMap()
{
    m_map.setScaleInterval(m_scaleDiv.lowerBound(), m_scaleDiv.upperBound());
    // Vertical scales grow upwards.
    if (orientation() == Qt::Vertical)
        m_map.setPaintInterval(m_position.y() + m_length, m_position.y());
    else
        m_map.setPaintInterval(m_position.x(), m_position.x() + m_length);
}

PlotText ScaleDraw::label(double value) const
{
    return QLocale().toString(value);
}

QRectF ScaleDraw::labelRect(const QFont &font, double value) const
{
    const QSizeF size = label(value).textSize(font);
    const double p = m_map.transform(value);
    const double offset = MajorTickLength + LabelSpacing;
    switch (m_alignment) {
    case BottomScale:
        return {p - size.width() / 2, m_position.y() + offset, size.width(), size.height()};
    case TopScale:
        return {p - size.width() / 2,
                m_position.y() - offset - size.height(),
                size.width(),
                size.height()};
    case LeftScale:
        return {m_position.x() - offset - size.width(),
                p - size.height() / 2,
                size.width(),
                size.height()};
    case RightScale:
        return {m_position.x() + offset, p - size.height() / 2, size.width(), size.height()};
    }
    return {};
}

double ScaleDraw::extent(const QFont &font) const
{
    double labelExtent = 0.0;
    for (const double value : m_scaleDiv.ticks(ScaleDiv::MajorTick)) {
        const QSizeF size = label(value).textSize(font);
        labelExtent
            = std::max(labelExtent, orientation() == Qt::Vertical ? size.width() : size.height());
    }
    return MajorTickLength + (labelExtent > 0.0 ? LabelSpacing + labelExtent : 0.0) + 1.0;
}

void ScaleDraw::labelOverhang(const QFont &font, int &start, int &end) const
{
    start = 0;
    end = 0;
    const QList<double> &major = m_scaleDiv.ticks(ScaleDiv::MajorTick);
    if (major.isEmpty())
        return;
    const auto half = [&](double value) {
        const QSizeF size = label(value).textSize(font);
        return int(std::ceil((orientation() == Qt::Vertical ? size.height() : size.width()) / 2));
    };
    const auto [minTick, maxTick] = std::minmax_element(major.cbegin(), major.cend());
    // Labels near the ends may reach past the backbone; keep room for half of them.
    const int atLow = half(*minTick);
    const int atHigh = half(*maxTick);
    // Start is the top of a vertical scale, where the high values are.
    if (orientation() == Qt::Vertical) {
        start = atHigh;
        end = atLow;
    } else {
        start = atLow;
        end = atHigh;
    }
}

void ScaleDraw::draw(QPainter *painter, const QPalette &palette) const
{
    painter->save();
    painter->setPen(QPen(palette.color(QPalette::WindowText), 0));
    const bool vertical = orientation() == Qt::Vertical;
    // Ticks point away from the canvas.
    const double sign = m_alignment == BottomScale || m_alignment == RightScale ? 1.0 : -1.0;
    const double x0 = m_position.x();
    const double y0 = m_position.y();
    if (vertical)
        painter->drawLine(QPointF(x0, y0), QPointF(x0, y0 + m_length));
    else
        painter->drawLine(QPointF(x0, y0), QPointF(x0 + m_length, y0));

    const double lo = std::min(m_scaleDiv.lowerBound(), m_scaleDiv.upperBound());
    const double hi = std::max(m_scaleDiv.lowerBound(), m_scaleDiv.upperBound());
    const double tolerance = (hi - lo) * 1.0e-9;
    const int lengths[ScaleDiv::TickTypeCount]
        = {MinorTickLength, MediumTickLength, MajorTickLength};
    for (int type = 0; type < ScaleDiv::TickTypeCount; ++type) {
        for (const double value : m_scaleDiv.ticks(ScaleDiv::TickType(type))) {
            if (value < lo - tolerance || value > hi + tolerance)
                continue;
            const double p = m_map.transform(value);
            const double l = sign * lengths[type];
            if (vertical)
                painter->drawLine(QPointF(x0, p), QPointF(x0 + l, p));
            else
                painter->drawLine(QPointF(p, y0), QPointF(p, y0 + l));
        }
    }
    for (const double value : m_scaleDiv.ticks(ScaleDiv::MajorTick)) {
        if (value < lo - tolerance || value > hi + tolerance)
            continue;
        label(value).draw(painter, labelRect(painter->font(), value));
    }
    painter->restore();
}

} // namespace Lzk
