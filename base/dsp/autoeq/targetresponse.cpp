#include "targetresponse.h"

#include "autoeqconfig.h"

#include <base/dsp/filters/iirfilter.h>

#include <cmath>

namespace Lzk {

namespace {

// 1 / (20 * log10(2)): dB per octave to the exponent of omega.
constexpr double dbPerOctaveToExponent = 0.1660964047443681;
// 2 * pi * 1000: the tilt is 0 dB at 1 kHz.
constexpr double tiltReferenceOmega = 6283.185307179586;

} // namespace

TargetResponse::TargetResponse(const AutoEqConfig &config, const SamplingMetaData &grid)
    : Filter(grid)
    , m_highPass(std::make_unique<IirFilter>(config.lowCutOffFreq,
                                             Filtertype::HighPass,
                                             Characteristic(config.lowCutOffFilterChar),
                                             config.lowCutOffOrder,
                                             grid))
    , m_lowPass(std::make_unique<IirFilter>(config.highCutOffFreq,
                                            Filtertype::LowPass,
                                            Characteristic(config.highCutOffFilterChar),
                                            config.highCutOffOrder,
                                            grid))
    , m_eq(std::make_unique<SerialFilter>(grid))
    , m_tiltExponent(config.slopeDbOctave * dbPerOctaveToExponent)
    , m_tiltScale(std::pow(tiltReferenceOmega, -m_tiltExponent))
{
    for (const auto &[param, active] : config.biquads) {
        if (active)
            m_eq->filters.push_back(
                std::make_shared<BiquadFilter>(param, grid, BiquadFilter::DefaultCoeffs));
    }
}

TargetResponse::~TargetResponse() = default;

std::complex<double> TargetResponse::valueAt(double omega) const
{
    const std::complex<double> filters
        = m_highPass->valueAt(omega) * m_lowPass->valueAt(omega) * m_eq->valueAt(omega);
    const double tilt = std::pow(omega, m_tiltExponent) * m_tiltScale;
    const std::complex<double> result(filters.real() * tilt, filters.imag() * tilt);
    if (std::isnan(result.real()))
        return {0.0, 0.0};
    return result;
}

double TargetResponse::absValueAt(double omega) const
{
    const std::complex<double> value = valueAt(omega);
    return std::hypot(value.real(), value.imag());
}

} // namespace Lzk
