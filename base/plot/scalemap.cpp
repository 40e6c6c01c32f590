#include "scalemap.h"

#include <cmath>
#include <limits>

namespace Lzk {

namespace {

// Values at or below zero sit at the bottom of a log axis instead of producing NaN.
constexpr double LogMinValue = 1.0e-150;

} // namespace

void ScaleMap::setScaleInterval(double s1, double s2)
{
    m_s1 = s1;
    m_s2 = s2;
    update();
}

void ScaleMap::setPaintInterval(double p1, double p2)
{
    m_p1 = p1;
    m_p2 = p2;
    update();
}

void ScaleMap::setTransformation(Transformation transformation)
{
    m_transformation = transformation;
    update();
}

double ScaleMap::forward(double value) const
{
    if (m_transformation == Transformation::Log10)
        return std::log10(std::max(value, LogMinValue));
    return value;
}

double ScaleMap::invTransform(double position) const
{
    const double t = m_cnv == 0.0 ? m_ts1 : m_ts1 + (position - m_p1) / m_cnv;
    return m_transformation == Transformation::Log10 ? std::pow(10.0, t) : t;
}

void ScaleMap::update()
{
    m_ts1 = forward(m_s1);
    const double ts2 = forward(m_s2);
    m_cnv = ts2 != m_ts1 ? (m_p2 - m_p1) / (ts2 - m_ts1) : 0.0;
}

} // namespace Lzk
