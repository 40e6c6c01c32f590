#include "gappedqwtplotcurve.h"

namespace Lzk {

void GappedQwtPlotCurve::setGappedSamples(const QList<QPointF> &samples)
{
    setData(std::make_unique<GappedPointSeriesData>(samples));
}

} // namespace Lzk
