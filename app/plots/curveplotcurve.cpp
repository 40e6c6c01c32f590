#include "curveplotcurve.h"

namespace Lzk {

void CurvePlotCurve::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    PlotCurve::setVisible(visible);
    legendChanged();
}

QList<LegendData> CurvePlotCurve::legendData() const
{
    return isVisible() ? PlotCurve::legendData() : QList<LegendData>{};
}

} // namespace Lzk
