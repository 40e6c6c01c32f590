#pragma once

#include <base/plot/plotcurve.h>

namespace Lzk {

// A curve that leaves every legend while it is hidden.
class CurvePlotCurve : public PlotCurve
{
public:
    using PlotCurve::PlotCurve;

    void setVisible(bool visible) override;
    QList<LegendData> legendData() const override;
};

} // namespace Lzk
