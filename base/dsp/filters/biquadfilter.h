#pragma once

#include "filter.h"

#include <base/device/deviceenums.h>

#include <utility>

namespace Lzk {

// The user parameters of one EQ section.
struct BiquadParam
{
    double freq = 1000.0; // Hz
    Eqtype type = Eqtype::Bell;
    double q = 0.577315;
    double gain = 0.0; // dB

    friend bool operator==(const BiquadParam &, const BiquadParam &) = default;
};

// Coefficients of one section with a0 normalised to 1; first-order sections have a2 = b2 = 0.
struct BiquadCoeffs
{
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;

    friend bool operator==(const BiquadCoeffs &, const BiquadCoeffs &) = default;
};

// One second- or first-order section as the devices run it: an analog prototype mapped by
// the bilinear transform, pre-warped at the section frequency. The grid's sample rate is the
// section's sample rate.
class BiquadFilter final : public Filter
{
public:
    enum CoeffDefPolicy : int {
        DefaultCoeffs = 0,
    };

    // Throw the bare string "Illegal Biquad Type" for a type outside the enumeration.
    BiquadFilter(const BiquadParam &param, const SamplingMetaData &grid, CoeffDefPolicy policy);
    BiquadFilter(double freq,
                 Eqtype type,
                 double q,
                 double gain,
                 const SamplingMetaData &grid,
                 CoeffDefPolicy policy);

    std::complex<double> valueAt(double omega) const override;
    // The response at z^-1 = e^(-j theta) and z^-2 = e^(-2j theta), theta = omega / fs; a
    // cascade on one grid computes these once for all its sections.
    std::complex<double> responseAt(std::complex<double> z1, std::complex<double> z2) const;
    static std::pair<std::complex<double>, std::complex<double>> delayPhasors(double omega,
                                                                              double sampleRateHz);

    const BiquadParam &param() const { return m_param; }
    const BiquadCoeffs &coeffs() const { return m_coeffs; }

private:
    BiquadParam m_param;
    BiquadCoeffs m_coeffs;
};

} // namespace Lzk
