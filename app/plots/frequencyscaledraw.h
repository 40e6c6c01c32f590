#pragma once

#include <base/plot/scaledraw.h>

namespace Lzk {

// Tick labels of frequency axes: whole kilohertz as "20k", everything else as it is.
class FrequencyScaleDraw : public ScaleDraw
{
public:
    PlotText label(double value) const override;
};

} // namespace Lzk
