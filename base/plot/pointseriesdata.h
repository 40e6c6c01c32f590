#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace Lzk {

// The samples of a curve, held as an array.
class PointSeriesData
{
public:
    PointSeriesData() = default;
    explicit PointSeriesData(const QList<QPointF> &samples);
    virtual ~PointSeriesData() = default;

    qsizetype size() const { return m_samples.size(); }
    QPointF sample(qsizetype i) const { return m_samples.at(i); }
    const QList<QPointF> &samples() const { return m_samples; }
    void setSamples(const QList<QPointF> &samples);

    // The smallest rectangle around the finite samples, cached until the samples change;
    // QRectF(1, 1, -2, -2) when there are none.
    virtual QRectF boundingRect() const;

protected:
    void invalidateBoundingRect() { m_boundingRect.reset(); }

    QList<QPointF> m_samples;
    mutable std::optional<QRectF> m_boundingRect;
};

// Bounding rectangle of the samples that pass the filter.
template <typename Accept> QRectF boundingRectOf(const QList<QPointF> &samples, Accept accept)
{
    bool any = false;
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    for (const QPointF &p : samples) {
        if (!accept(p))
            continue;
        if (!any) {
            left = right = p.x();
            top = bottom = p.y();
            any = true;
            continue;
        }
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF(1.0, 1.0, -2.0, -2.0);
}

} // namespace Lzk
