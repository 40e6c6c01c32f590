#pragma once

namespace Lzk {

// A point in space, metres.
struct Point
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const Point &, const Point &) = default;
};

} // namespace Lzk
