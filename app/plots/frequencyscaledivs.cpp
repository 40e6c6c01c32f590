#include "frequencyscaledivs.h"

#include <cmath>

namespace Lzk {

ScaleDiv makeFrequencyScaleDiv()
{
    return ScaleDiv(20,
                    20000,
                    {20,  30,  40,   60,   70,   80,   90,   200,  300,  400,   600,  700,
                     800, 900, 2000, 3000, 4000, 6000, 7000, 8000, 9000, 12000, 18000},
                    {50, 500, 5000, 15000},
                    {20, 100, 1000, 10000, 20000});
}

ScaleDiv makeFrequencyScaleDiv100Hz()
{
    return ScaleDiv(
        100,
        20000,
        {200, 300, 400, 600, 700, 800, 900, 2000, 3000, 4000, 6000, 7000, 8000, 9000, 12000, 18000},
        {500, 5000, 15000},
        {100, 1000, 10000, 20000});
}

ScaleDiv makeFrequencyScaleDivUpTo(double fMaxHz)
{
    QList<double> medium;
    if (fMaxHz > 50) {
        for (double v = 50; v < fMaxHz; v *= 10)
            medium.append(v);
    }
    QList<double> major{20};
    for (double v = 100; v < fMaxHz; v *= 10)
        major.append(v);
    major.append(fMaxHz);

    QList<double> minor;
    double step = 10;
    for (double a = 30; a < fMaxHz;) {
        if (!medium.contains(a) && !major.contains(a))
            minor.append(a);
        a += step;
        const double decade = 10 * step;
        if (std::abs(a - decade) * 1e12 <= std::min(std::abs(a), std::abs(decade)))
            step = decade;
    }
    return ScaleDiv(20, fMaxHz, minor, medium, major);
}

ScaleDiv makeAngleScaleDiv()
{
    QList<double> minor;
    for (int a = -180; a <= 180; a += 10)
        minor.append(a);
    return ScaleDiv(-180, 180, minor, {}, {-180, -90, 0, 90, 180});
}

} // namespace Lzk
