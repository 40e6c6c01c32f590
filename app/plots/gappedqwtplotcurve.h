#pragma once

#include "curveplotcurve.h"

#include <base/plot/pointseriesdata.h>

namespace Lzk {

// The plain series already bounds only its valid samples, so NaN gaps never widen the axes.
using GappedPointSeriesData = PointSeriesData;

// A curve that shows missing data (NaN y) as gaps; the line breaks there, as every curve
// of the plot layer does, and a hidden curve leaves the legend.
class GappedQwtPlotCurve : public CurvePlotCurve
{
public:
    using CurvePlotCurve::CurvePlotCurve;

    void setGappedSamples(const QList<QPointF> &samples);
};

} // namespace Lzk
