#include "samplingmetadata.h"

#include <limits>
#include <numbers>
#include <sstream>

namespace Lzk {

namespace {

void rotate(std::vector<std::complex<float>> &values, double angleStep)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double angle = double(i) * angleStep;
        const std::complex<float> phasor(float(std::cos(angle)), float(std::sin(angle)));
        values[i] *= phasor;
    }
}

} // namespace

SamplingMetaData::SamplingMetaData(double sampleRateHz, std::uint64_t pointCount, double offsetMs)
    : f(sampleRateHz)
    , n(pointCount)
    , omegaStep(std::numbers::pi * sampleRateHz / (double(pointCount) - 1.0))
    , offset_ms(offsetMs)
{}

void SamplingMetaData::removeOffset(std::vector<std::complex<float>> &values) const
{
    rotate(values, omegaStep * offset_ms / 1000.0);
}

void SamplingMetaData::applyOffset(std::vector<std::complex<float>> &values) const
{
    rotate(values, -omegaStep * offset_ms / 1000.0);
}

std::string SamplingMetaData::toString() const
{
    std::ostringstream out;
    out << "SamplingMetaData(f=";
    // Whole hertz where int holds the rate; NaN, infinities and huge rates as they are.
    if (f > double(std::numeric_limits<int>::min()) - 1.0
        && f < double(std::numeric_limits<int>::max()) + 1.0)
        out << int(f);
    else
        out << f;
    out << ", n=" << n;
    if (std::abs(offset_ms) > 0.005)
        out << ", offset_ms=" << offset_ms;
    out << ")";
    return out.str();
}

SamplingMetaData withOffset(const DelayTime &delay, const SamplingMetaData &meta)
{
    return {meta.f, meta.n, delay.seconds * 1000.0};
}

} // namespace Lzk
