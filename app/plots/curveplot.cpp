#include "curveplot.h"

#include "curveplotcurve.h"

#include <base/plot/plotgrid.h>
#include <base/plot/scalewidget.h>
#include <base/presetdsp/curveutils.h>

#include <QMouseEvent>
#include <QPen>

#include <cmath>

namespace Lzk {

const QList<double> CurvePlot::DefaultFrequencyVector = makeLogSpacedVector(1000, 20.0, 20000.0);

CurvePlot::CurvePlot(QWidget *parent, const QString &xTitle, const QString &yTitle)
    : Plot(parent)
    , m_grid(new PlotGrid)
{
    m_grid->setPen(QPen(QColor(100, 100, 100, 50), 0, Qt::SolidLine));
    m_grid->attach(this);
    setAxisTitle(xBottom, xTitle);
    setAxisTitle(yLeft, yTitle);
    axisWidget(xBottom)->setMargin(1);
    axisWidget(yLeft)->setMargin(1);
    canvas()->setCursor(Qt::ArrowCursor);
}

CurvePlot::~CurvePlot()
{
    if (!autoDelete())
        delete m_grid;
}

CurvePlotCurve *CurvePlot::createCurve(const QPen &pen, const QString &title)
{
    auto *curve = new CurvePlotCurve;
    curve->attach(this);
    curve->setPen(pen);
    curve->setRenderHint(PlotItem::RenderAntialiased);
    curve->setLegendAttribute(PlotCurve::LegendShowLine);
    if (!title.isEmpty())
        curve->setTitle(title);
    curve->show();
    return curve;
}

QColor CurvePlot::gridColor() const
{
    return m_grid->majorPen().color();
}

void CurvePlot::setGridColor(const QColor &color)
{
    m_grid->setPen(QPen(color, 0, Qt::SolidLine));
}

QPointF CurvePlot::pointFromMouseEvent(const QMouseEvent *event) const
{
    // std::round rounds halves away from zero.
    const QPointF p = event->position();
    const QPoint widgetPos(int(std::round(p.x())), int(std::round(p.y())));
    const QPoint canvasPos = widgetPos - canvas()->pos();
    return {invTransform(xBottom, canvasPos.x()), invTransform(yLeft, canvasPos.y())};
}

} // namespace Lzk
