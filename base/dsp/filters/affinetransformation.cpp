#include "affinetransformation.h"

#include <cmath>

namespace Lzk {

AffineTransformation::AffineTransformation(double a, double b, double c, const Point &t, bool mirror)
    : t(t)
    , a(a)
    , mirror(mirror)
    , sinC(std::sin(c))
    , cosC(std::cos(c))
    , sinA(std::sin(a))
    , cosA(std::cos(a))
    , sinB(std::sin(b))
    , cosB(std::cos(b))
{}

Point AffineTransformation::apply(const Point &p) const
{
    const double x = cosA * cosB * p.x - cosA * sinB * p.y + sinA * p.z;
    const double y = (cosC * sinB + sinA * sinC * cosB) * p.x
                     + (cosC * cosB - sinA * sinC * sinB) * p.y - sinC * cosA * p.z;
    double z = (sinC * sinB - sinA * cosC * cosB) * p.x + (sinA * cosC * sinB + sinC * cosB) * p.y
               + cosA * cosC * p.z;
    if (mirror)
        z = -z;
    return {x + t.x, y + t.y, z + t.z};
}

} // namespace Lzk
