#pragma once

#include "plotitem.h"

#include <memory>

namespace Lzk {

class PointSeriesData;

// A line through array samples. Samples that are NaN or infinite break the line: the
// finite runs around them are drawn separately.
class PlotCurve : public PlotItem
{
public:
    enum LegendAttribute { LegendShowLine = 0x01 };

    explicit PlotCurve(const QString &title = {});
    ~PlotCurve() override;

    int rtti() const override { return Rtti_PlotCurve; }

    void setPen(const QPen &pen);
    QPen pen() const { return m_pen; }
    void setLegendAttribute(LegendAttribute attribute, bool on = true);
    bool testLegendAttribute(LegendAttribute attribute) const
    {
        return m_legendAttributes & attribute;
    }

    void setSamples(const QList<QPointF> &samples);
    void setSamples(const QList<double> &x, const QList<double> &y);
    void setData(std::unique_ptr<PointSeriesData> data);
    const PointSeriesData *data() const { return m_data.get(); }
    qsizetype dataSize() const;
    QPointF sample(qsizetype i) const;

    QRectF boundingRect() const override;
    QList<LegendData> legendData() const override;
    void draw(QPainter *painter,
              const ScaleMap &xMap,
              const ScaleMap &yMap,
              const QRectF &canvasRect) const override;

protected:
    // Draws the samples from … to (inclusive) of the series.
    virtual void drawCurve(QPainter *painter,
                           const ScaleMap &xMap,
                           const ScaleMap &yMap,
                           const QRectF &canvasRect,
                           qsizetype from,
                           qsizetype to) const;
    // One polyline through the samples from … to, which must all be finite. Runs of one
    // sample draw nothing.
    virtual void drawLines(QPainter *painter,
                           const ScaleMap &xMap,
                           const ScaleMap &yMap,
                           const QRectF &canvasRect,
                           qsizetype from,
                           qsizetype to) const;
    // Calls drawLines for every maximal run of samples that pass the filter.
    template <typename Accept>
    void drawRuns(QPainter *painter,
                  const ScaleMap &xMap,
                  const ScaleMap &yMap,
                  const QRectF &canvasRect,
                  qsizetype from,
                  qsizetype to,
                  Accept accept) const
    {
        qsizetype runStart = -1;
        for (qsizetype i = from; i <= to; ++i) {
            if (accept(sample(i))) {
                if (runStart < 0)
                    runStart = i;
                continue;
            }
            if (runStart >= 0)
                drawLines(painter, xMap, yMap, canvasRect, runStart, i - 1);
            runStart = -1;
        }
        if (runStart >= 0)
            drawLines(painter, xMap, yMap, canvasRect, runStart, to);
    }

private:
    std::unique_ptr<PointSeriesData> m_data;
    QPen m_pen;
    int m_legendAttributes = 0;
};

} // namespace Lzk
