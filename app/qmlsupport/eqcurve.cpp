#include "eqcurve.h"

#include <base/dsp/filters/filter.h>
#include <base/presetdsp/curveutils.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace Zkq {

const QList<double> &eqFrequencyGridHz()
{
    static const QList<double> grid = Lzk::makeLogSpacedVector(eqCurvePoints, 20.0, 20000.0);
    return grid;
}

double magnitudeDb(const Lzk::Filter &filter, double frequencyHz)
{
    const std::complex<double> value = filter.valueAt(2.0 * std::numbers::pi * frequencyHz);
    const double power = std::isinf(value.real()) || std::isinf(value.imag())
                             ? std::numeric_limits<double>::infinity()
                             : std::norm(value);
    return 10.0 * std::log10(std::max(power, std::numeric_limits<double>::min()));
}

} // namespace Zkq
