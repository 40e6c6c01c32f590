#pragma once

#include <base/core/point.h>

namespace Lzk {

// Rotation Rx(c) * Ry(a) * Rz(b), z negated when mirrored, then translation by t.
struct AffineTransformation
{
    AffineTransformation(double a, double b, double c, const Point &t, bool mirror);

    Point apply(const Point &p) const;

    Point t;
    double a = 0.0;
    bool mirror = false;
    double sinC = 0.0, cosC = 1.0;
    double sinA = 0.0, cosA = 1.0;
    double sinB = 0.0, cosB = 1.0;
};

} // namespace Lzk
