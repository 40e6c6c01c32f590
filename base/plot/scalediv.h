#pragma once

#include "interval.h"

#include <QList>

#include <array>

namespace Lzk {

// The bounds of an axis and its ticks of three kinds.
class ScaleDiv
{
public:
    enum TickType { MinorTick = 0, MediumTick = 1, MajorTick = 2 };
    static constexpr int TickTypeCount = 3;

    ScaleDiv() = default;
    ScaleDiv(double lowerBound,
             double upperBound,
             const QList<double> &minorTicks,
             const QList<double> &mediumTicks,
             const QList<double> &majorTicks);

    double lowerBound() const { return m_lowerBound; }
    double upperBound() const { return m_upperBound; }
    Interval interval() const { return {m_lowerBound, m_upperBound}; }
    double range() const { return m_upperBound - m_lowerBound; }
    bool isEmpty() const { return m_lowerBound == m_upperBound; }
    bool contains(double value) const;

    const QList<double> &ticks(TickType type) const { return m_ticks[type]; }
    void setTicks(TickType type, const QList<double> &ticks) { m_ticks[type] = ticks; }

    bool operator==(const ScaleDiv &) const = default;

private:
    double m_lowerBound = 0.0;
    double m_upperBound = 0.0;
    std::array<QList<double>, TickTypeCount> m_ticks;
};

} // namespace Lzk
