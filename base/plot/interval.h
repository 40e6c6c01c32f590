#pragma once

namespace Lzk {

// A closed range of axis values; the default one is invalid (max below min).
class Interval
{
public:
    constexpr Interval() = default;
    constexpr Interval(double minValue, double maxValue)
        : m_minValue(minValue)
        , m_maxValue(maxValue)
    {}

    constexpr double minValue() const { return m_minValue; }
    constexpr double maxValue() const { return m_maxValue; }
    constexpr double width() const { return isValid() ? m_maxValue - m_minValue : 0.0; }
    constexpr bool isValid() const { return m_minValue <= m_maxValue; }
    constexpr bool contains(double value) const
    {
        return isValid() && value >= m_minValue && value <= m_maxValue;
    }
    constexpr Interval normalized() const
    {
        return m_minValue > m_maxValue ? Interval(m_maxValue, m_minValue) : *this;
    }

    constexpr bool operator==(const Interval &) const = default;

private:
    double m_minValue = 0.0;
    double m_maxValue = -1.0;
};

} // namespace Lzk
