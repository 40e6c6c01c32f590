#include "pointseriesdata.h"

#include <cmath>

namespace Lzk {

PointSeriesData::PointSeriesData(const QList<QPointF> &samples)
    : m_samples(samples)
{}

void PointSeriesData::setSamples(const QList<QPointF> &samples)
{
    m_samples = samples;
    invalidateBoundingRect();
}

QRectF PointSeriesData::boundingRect() const
{
    if (!m_boundingRect) {
        m_boundingRect = boundingRectOf(m_samples, [](const QPointF &p) {
            return std::isfinite(p.x()) && std::isfinite(p.y());
        });
    }
    return *m_boundingRect;
}

} // namespace Lzk
