#pragma once

#include <base/plot/scalediv.h>

namespace Lzk {

// Fixed divisions of frequency (Hz) and angle (degree) axes.
ScaleDiv makeFrequencyScaleDiv();
ScaleDiv makeFrequencyScaleDiv100Hz();
ScaleDiv makeFrequencyScaleDivUpTo(double fMaxHz);
ScaleDiv makeAngleScaleDiv();

} // namespace Lzk
