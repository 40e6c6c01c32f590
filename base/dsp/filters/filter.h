#pragma once

#include "samplingmetadata.h"

#include <complex>
#include <memory>
#include <vector>

namespace Lzk {

// A filter answers its complex response at an angular frequency (rad/s); getVector()
// evaluates it on its grid.
class Filter
{
public:
    explicit Filter(const SamplingMetaData &grid = {})
        : m_grid(grid)
    {}
    virtual ~Filter() = default;

    virtual std::complex<double> valueAt(double omega) const = 0;
    virtual std::vector<std::complex<float>> getVector() const;
    // The pure delay the filter puts into the signal, seconds.
    virtual double delayIntroduced() const { return 0.0; }

    const SamplingMetaData &samplingMetaData() const { return m_grid; }
    void setSamplingMetaData(const SamplingMetaData &grid) { m_grid = grid; }

protected:
    Filter(const Filter &) = default;
    Filter &operator=(const Filter &) = default;

    SamplingMetaData m_grid;
};

class SerialFilter : public Filter
{
public:
    using Filter::Filter;

    std::complex<double> valueAt(double omega) const override;
    double delayIntroduced() const override;

    std::vector<std::shared_ptr<Filter>> filters;
};

class ParallelFilter : public Filter
{
public:
    using Filter::Filter;

    std::complex<double> valueAt(double omega) const override;
    // The delay common to all branches; the largest double when there are none.
    double delayIntroduced() const override;

    std::vector<std::shared_ptr<Filter>> filters;
};

class BypassFilter final : public Filter
{
public:
    using Filter::Filter;

    std::complex<double> valueAt(double) const override { return {1.0, 0.0}; }
};

class GainDelayPhaseFilter final : public Filter
{
public:
    GainDelayPhaseFilter(const SamplingMetaData &grid, double delaySeconds, double gain, double phaseRad)
        : Filter(grid)
        , delay(delaySeconds)
        , gain(gain)
        , phase(phaseRad)
    {}

    std::complex<double> valueAt(double omega) const override;
    double delayIntroduced() const override { return delay; }

    double delay = 0.0; // seconds
    double gain = 1.0;  // linear factor
    double phase = 0.0; // radians
};

// A sampled response looked up at the nearest grid point, without interpolation.
class MeasuredFilter final : public Filter
{
public:
    MeasuredFilter(const std::vector<std::complex<float>> &values, const SamplingMetaData &grid);

    // Throws std::out_of_range outside the stored points.
    std::complex<double> valueAt(double omega) const override;
    std::vector<std::complex<float>> getVector() const override { return m_values; }

private:
    std::vector<std::complex<float>> m_values;
    SamplingMetaData m_lookup;
};

// std::polar with the edge cases defined (negative or NaN magnitude, NaN or infinite angle).
std::complex<double> polarChecked(double magnitude, double angle);

} // namespace Lzk
