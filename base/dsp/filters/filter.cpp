#include "filter.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Lzk {

std::vector<std::complex<float>> Filter::getVector() const
{
    std::vector<std::complex<float>> result(m_grid.n);
    for (std::uint64_t i = 0; i < m_grid.n; ++i) {
        const std::complex<double> v = valueAt(double(i) * m_grid.omegaStep);
        result[i] = {float(v.real()), float(v.imag())};
    }
    return result;
}

std::complex<double> SerialFilter::valueAt(double omega) const
{
    std::complex<double> product(1.0, 0.0);
    for (const auto &filter : filters)
        product *= filter->valueAt(omega);
    return product;
}

double SerialFilter::delayIntroduced() const
{
    double sum = 0.0;
    for (const auto &filter : filters)
        sum += filter->delayIntroduced();
    return sum;
}

std::complex<double> ParallelFilter::valueAt(double omega) const
{
    std::complex<double> sum(0.0, 0.0);
    for (const auto &filter : filters)
        sum += filter->valueAt(omega);
    return sum;
}

double ParallelFilter::delayIntroduced() const
{
    double smallest = std::numeric_limits<double>::max();
    for (const auto &filter : filters)
        smallest = std::min(smallest, filter->delayIntroduced());
    return smallest;
}

std::complex<double> polarChecked(double magnitude, double angle)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(magnitude) || std::signbit(magnitude))
        return {nan, nan};
    if (std::isnan(angle) || std::isinf(angle)) {
        if (std::isinf(magnitude))
            return {magnitude, nan};
        return {nan, nan};
    }
    double re = magnitude * std::cos(angle);
    double im = magnitude * std::sin(angle);
    if (std::isnan(re))
        re = 0.0;
    if (std::isnan(im))
        im = 0.0;
    return {re, im};
}

std::complex<double> GainDelayPhaseFilter::valueAt(double omega) const
{
    return polarChecked(gain, phase - omega * delay);
}

MeasuredFilter::MeasuredFilter(const std::vector<std::complex<float>> &values,
                               const SamplingMetaData &grid)
    : Filter(grid)
    , m_values(values)
    , m_lookup(grid)
{}

std::complex<double> MeasuredFilter::valueAt(double omega) const
{
    const double index = std::round(omega / m_lookup.omegaStep);
    if (!(index >= 0.0) || index >= double(m_values.size()))
        throw std::out_of_range("MeasuredFilter::valueAt: index " + std::to_string(index)
                                + " outside 0.." + std::to_string(m_values.size()));
    const std::complex<float> v = m_values[std::size_t(index)];
    return {v.real(), v.imag()};
}

} // namespace Lzk
