#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace Lzk {

// A delay as the editors keep it; the filter layer reads only the seconds.
struct DelayTime
{
    double seconds = 0.0;
    double temperatureC = 20.0;
    double sampleRateHz = 48000.0;
};

// The grid of a sampled response: n points from 0 Hz to half the sample rate, both included.
// Point i lies at angular frequency i * omegaStep (rad/s).
struct SamplingMetaData
{
    SamplingMetaData() = default;
    SamplingMetaData(double sampleRateHz, std::uint64_t pointCount, double offsetMs = 0.0);

    // The grid nearly every preset filter uses: 8193 points.
    static SamplingMetaData standard(double sampleRateHz) { return {sampleRateHz, 8193}; }

    void removeOffset(std::vector<std::complex<float>> &values) const;
    void applyOffset(std::vector<std::complex<float>> &values) const;
    std::string toString() const;

    friend bool operator==(const SamplingMetaData &, const SamplingMetaData &) = default;

    double f = -1.0;             // sample rate in Hz; -1 marks a grid not yet known
    std::uint64_t n = 8193;      // number of points
    double omegaStep = -3.14159265358979323846 / 8192.0;
    double offset_ms = 0.0;
};

SamplingMetaData withOffset(const DelayTime &delay, const SamplingMetaData &meta);

} // namespace Lzk
