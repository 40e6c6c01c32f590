#include "plotcurve.h"

#include "pointseriesdata.h"
#include "scalemap.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace Lzk {

PlotCurve::PlotCurve(const QString &title)
    : PlotItem(title)
    , m_data(std::make_unique<PointSeriesData>())
{
    setItemAttribute(Legend);
    setItemAttribute(AutoScale);
    setZ(20.0);
}

PlotCurve::~PlotCurve() = default;

void PlotCurve::setPen(const QPen &pen)
{
    if (pen == m_pen)
        return;
    m_pen = pen;
    legendChanged();
    itemChanged();
}

void PlotCurve::setLegendAttribute(LegendAttribute attribute, bool on)
{
    if (testLegendAttribute(attribute) == on)
        return;
    m_legendAttributes = on ? m_legendAttributes | attribute : m_legendAttributes & ~attribute;
    legendChanged();
}

void PlotCurve::setSamples(const QList<QPointF> &samples)
{
    setData(std::make_unique<PointSeriesData>(samples));
}

void PlotCurve::setSamples(const QList<double> &x, const QList<double> &y)
{
    const qsizetype n = std::min(x.size(), y.size());
    QList<QPointF> samples;
    samples.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        samples.append(QPointF(x.at(i), y.at(i)));
    setSamples(samples);
}

void PlotCurve::setData(std::unique_ptr<PointSeriesData> data)
{
    m_data = data ? std::move(data) : std::make_unique<PointSeriesData>();
    itemChanged();
}

qsizetype PlotCurve::dataSize() const
{
    return m_data->size();
}

QPointF PlotCurve::sample(qsizetype i) const
{
    return m_data->sample(i);
}

QRectF PlotCurve::boundingRect() const
{
    return m_data->boundingRect();
}

QList<LegendData> PlotCurve::legendData() const
{
    LegendData data;
    data.title = title();
    if (testLegendAttribute(LegendShowLine)) {
        data.pen = m_pen;
        data.showLine = true;
    }
    return {data};
}

void PlotCurve::draw(QPainter *painter,
                     const ScaleMap &xMap,
                     const ScaleMap &yMap,
                     const QRectF &canvasRect) const
{
    if (dataSize() == 0)
        return;
    drawCurve(painter, xMap, yMap, canvasRect, 0, dataSize() - 1);
}

void PlotCurve::drawCurve(QPainter *painter,
                          const ScaleMap &xMap,
                          const ScaleMap &yMap,
                          const QRectF &canvasRect,
                          qsizetype from,
                          qsizetype to) const
{
    if (from > to)
        return;
    drawRuns(painter, xMap, yMap, canvasRect, from, to, [](const QPointF &p) {
        return std::isfinite(p.x()) && std::isfinite(p.y());
    });
}

void PlotCurve::drawLines(QPainter *painter,
                          const ScaleMap &xMap,
                          const ScaleMap &yMap,
                          const QRectF &,
                          qsizetype from,
                          qsizetype to) const
{
    if (to - from < 1)
        return;
    // Dense series put many samples into one pixel column; the first, lowest, highest and
    // last of each column draw the same line.
    QPolygonF polyline;
    polyline.reserve(std::min<qsizetype>(to - from + 1, 4 * int(xMap.pDist() + 2)));
    qint64 column = 0;
    QPointF first, last, low, high;
    bool open = false;
    const auto flush = [&] {
        polyline.append(first);
        const bool lowFirst = low.x() <= high.x();
        for (const QPointF &p : {lowFirst ? low : high, lowFirst ? high : low, last}) {
            if (p != polyline.last())
                polyline.append(p);
        }
    };
    for (qsizetype i = from; i <= to; ++i) {
        const QPointF s = sample(i);
        const QPointF p(xMap.transform(s.x()), yMap.transform(s.y()));
        const qint64 c = qint64(std::floor(p.x()));
        if (open && c == column) {
            last = p;
            if (p.y() < low.y())
                low = p;
            if (p.y() > high.y())
                high = p;
            continue;
        }
        if (open)
            flush();
        column = c;
        first = last = low = high = p;
        open = true;
    }
    if (open)
        flush();

    painter->save();
    painter->setPen(m_pen);
    painter->setRenderHint(QPainter::Antialiasing, testRenderHint(RenderAntialiased));
    painter->drawPolyline(polyline);
    painter->restore();
}

} // namespace Lzk
