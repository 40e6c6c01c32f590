#pragma once

#include <base/plot/plot.h>

#include <QColor>

class QMouseEvent;
class QPen;

namespace Lzk {

class CurvePlotCurve;
class PlotGrid;

// Base of the frequency-response and measurement plots: grid, axis titles, curve factory.
class CurvePlot : public Plot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
public:
    // 1000 points from 20 Hz to 20 kHz, log spaced: the grid filter curves are computed on.
    static const QList<double> DefaultFrequencyVector;

    CurvePlot(QWidget *parent, const QString &xTitle, const QString &yTitle);
    ~CurvePlot() override;

    // The plot owns the curve.
    CurvePlotCurve *createCurve(const QPen &pen, const QString &title);
    QColor gridColor() const;
    void setGridColor(const QColor &color);
    // The event position in axis values of xBottom and yLeft.
    QPointF pointFromMouseEvent(const QMouseEvent *event) const;
    const PlotGrid *grid() const { return m_grid; }

private:
    PlotGrid *m_grid = nullptr; // attached; the plot deletes it when it auto-deletes
};

} // namespace Lzk
