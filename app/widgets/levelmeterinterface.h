#pragma once

class QColor;

namespace Lzk {

// What monitoring code feeds, whether the meter has a scale or not.
class LevelMeterInterface
{
public:
    virtual void setColorScheme(const QColor &low, const QColor &mid, const QColor &high, double section) = 0;
    // In the caller's units.
    virtual void setLevel(double level) = 0;
    virtual double level() const = 0;
    virtual ~LevelMeterInterface() = default;
};

} // namespace Lzk
