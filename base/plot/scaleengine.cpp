#include "scaleengine.h"

#include <algorithm>
#include <cmath>

namespace Lzk {

namespace {

// Ticks closer than this share of the step to a bound still count as inside.
constexpr double BoundTolerance = 1.0e-6;

QList<double> stepTicks(double first, double last, double step, double lo, double hi)
{
    QList<double> ticks;
    if (step <= 0.0)
        return ticks;
    const double tolerance = step * BoundTolerance;
    for (int i = 0;; ++i) {
        double value = first + i * step;
        if (value > last + tolerance)
            break;
        if (std::abs(value) < tolerance)
            value = 0.0;
        if (value >= lo - tolerance && value <= hi + tolerance)
            ticks.append(value);
    }
    return ticks;
}

} // namespace

bool AbstractScaleEngine::accepts(double x1, double x2) const
{
    return std::isfinite(x1) && std::isfinite(x2);
}

double AbstractScaleEngine::divideInterval(double width, int maxSteps) const
{
    if (maxSteps <= 0 || width <= 0.0 || !std::isfinite(width))
        return 0.0;
    const double v = width / maxSteps;
    const double exponent = std::floor(std::log(v) / std::log(m_base));
    const double power = std::pow(m_base, exponent);
    const double fraction = v / power;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (fraction <= factor * (1.0 + BoundTolerance))
            return factor * power;
    }
    return m_base * power;
}

ScaleDiv LinearScaleEngine::divideScale(
    double x1, double x2, int maxMajorSteps, int maxMinorSteps, double stepSize) const
{
    const Interval range = Interval(x1, x2).normalized();
    if (range.width() <= 0.0 || !accepts(x1, x2))
        return ScaleDiv(x1, x2, {}, {}, {});
    const double step
        = stepSize > 0.0 ? stepSize : divideInterval(range.width(), std::max(1, maxMajorSteps));
    const double lo = range.minValue();
    const double hi = range.maxValue();
    const QList<double> major
        = stepTicks(std::ceil(lo / step - BoundTolerance) * step, hi, step, lo, hi);
    QList<double> minor;
    QList<double> medium;
    const double minorStep = divideInterval(step, maxMinorSteps);
    if (minorStep > 0.0) {
        const int inner = int(std::ceil(step / minorStep - BoundTolerance)) - 1;
        const int mediumIndex = inner % 2 ? inner / 2 : -1;
        const double tolerance = step * BoundTolerance;
        const double firstMajor = std::ceil(lo / step - BoundTolerance) * step;
        for (double base = firstMajor - step; base <= hi + tolerance; base += step) {
            for (int k = 1; k <= inner; ++k) {
                const double value = base + k * minorStep;
                if (value < lo - tolerance || value > hi + tolerance)
                    continue;
                (k - 1 == mediumIndex ? medium : minor).append(value);
            }
        }
    }
    return ScaleDiv(x1, x2, minor, medium, major);
}

bool LogScaleEngine::accepts(double x1, double x2) const
{
    return AbstractScaleEngine::accepts(x1, x2) && x1 > 0.0 && x2 > 0.0;
}

ScaleDiv LogScaleEngine::divideScale(
    double x1, double x2, int maxMajorSteps, int maxMinorSteps, double stepSize) const
{
    if (!accepts(x1, x2) || x1 == x2)
        return ScaleDiv(x1, x2, {}, {}, {});
    const Interval range = Interval(x1, x2).normalized();
    const double lo = range.minValue();
    const double hi = range.maxValue();
    const double decades = std::log10(hi) - std::log10(lo);
    if (decades < 1.0)
        return LinearScaleEngine().divideScale(x1, x2, maxMajorSteps, maxMinorSteps, stepSize);

    // Whole decades per major step.
    const double decadeStep = stepSize > 0.0
                                  ? std::max(1.0, std::round(stepSize))
                                  : std::max(1.0, std::ceil(decades / std::max(1, maxMajorSteps)));
    const double firstExponent = std::ceil(std::log10(lo) - BoundTolerance);
    QList<double> major;
    QList<double> minor;
    const double tolerance = 1.0 + BoundTolerance;
    for (double e = firstExponent - decadeStep; std::pow(10.0, e) <= hi * tolerance;
         e += decadeStep) {
        const double decade = std::pow(10.0, e);
        if (decade >= lo / tolerance)
            major.append(decade);
        if (maxMinorSteps <= 0 || decadeStep > 1.0)
            continue;
        for (int k = 2; k <= 9; ++k) {
            const double value = k * decade;
            if (value >= lo / tolerance && value <= hi * tolerance)
                minor.append(value);
        }
    }
    return ScaleDiv(x1, x2, minor, {}, major);
}

} // namespace Lzk
