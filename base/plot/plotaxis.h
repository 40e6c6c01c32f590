#pragma once

namespace Lzk {

// Axis ids of a plot; stored and compared as integers by callers.
struct PlotAxis
{
    enum Id : int { yLeft = 0, yRight = 1, xBottom = 2, xTop = 3 };
    static constexpr int Count = 4;

    static constexpr bool isValid(int axis) { return axis >= 0 && axis < Count; }
    static constexpr bool isYAxis(int axis) { return axis == yLeft || axis == yRight; }
};

} // namespace Lzk
