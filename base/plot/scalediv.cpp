#include "scalediv.h"

#include <algorithm>

namespace Lzk {

ScaleDiv::ScaleDiv(double lowerBound,
                   double upperBound,
                   const QList<double> &minorTicks,
                   const QList<double> &mediumTicks,
                   const QList<double> &majorTicks)
    : m_lowerBound(lowerBound)
    , m_upperBound(upperBound)
    , m_ticks{minorTicks, mediumTicks, majorTicks}
{}

bool ScaleDiv::contains(double value) const
{
    const double lo = std::min(m_lowerBound, m_upperBound);
    const double hi = std::max(m_lowerBound, m_upperBound);
    return value >= lo && value <= hi;
}

} // namespace Lzk
