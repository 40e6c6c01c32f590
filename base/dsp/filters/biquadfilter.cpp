#include "biquadfilter.h"

#include <cmath>
#include <numbers>

namespace Lzk {

namespace {

// Analog prototype (B2 s^2 + B1 s + B0) / (A2 s^2 + A1 s + A0), s = j at the corner.
struct Prototype
{
    double b2, b1, b0;
    double a2, a1, a0;
};

bool isFirstOrder(Eqtype type)
{
    switch (type) {
    case Eqtype::LowPass6:
    case Eqtype::HighPass6:
    case Eqtype::LowShelf6:
    case Eqtype::HighShelf6:
    case Eqtype::Allpass6:
        return true;
    default:
        return false;
    }
}

bool hasGain(Eqtype type)
{
    switch (type) {
    case Eqtype::Bell:
    case Eqtype::LowShelf6:
    case Eqtype::LowShelf12:
    case Eqtype::HighShelf6:
    case Eqtype::HighShelf12:
        return true;
    default:
        return false;
    }
}

Prototype prototype(Eqtype type, double q, double gain, double cosCorner)
{
    const double v = std::pow(10.0, std::abs(gain) / 20.0);
    const double rootV = std::sqrt(v);
    const bool boost = gain >= 0.0;
    switch (type) {
    case Eqtype::LowPass6:
        return {0, 0, 1, 0, 1, 1};
    case Eqtype::LowPass12:
        return {0, 0, 1, 1, 1 / q, 1};
    case Eqtype::HighPass6:
        return {0, 1, 0, 0, 1, 1};
    case Eqtype::HighPass12:
        return {1, 0, 0, 1, 1 / q, 1};
    case Eqtype::Bell: {
        // Only the bell corrects its bandwidth for the warping near Nyquist.
        const double qc = q * cosCorner;
        return boost ? Prototype{1, v / qc, 1, 1, 1 / qc, 1}
                     : Prototype{1, 1 / qc, 1, 1, v / qc, 1};
    }
    case Eqtype::LowShelf6:
        return boost ? Prototype{0, 1, v, 0, 1, 1} : Prototype{0, 1, 1, 0, 1, v};
    case Eqtype::LowShelf12:
        return boost ? Prototype{1, rootV / q, v, 1, 1 / q, 1}
                     : Prototype{1, 1 / q, 1, 1, rootV / q, v};
    case Eqtype::HighShelf6:
        return boost ? Prototype{0, v, 1, 0, 1, 1} : Prototype{0, 1, 1, 0, v, 1};
    case Eqtype::HighShelf12:
        return boost ? Prototype{v, rootV / q, 1, 1, 1 / q, 1}
                     : Prototype{1, 1 / q, 1, v, rootV / q, 1};
    case Eqtype::Allpass6:
        return {0, -1, 1, 0, 1, 1};
    case Eqtype::Allpass12:
        return {1, -1 / q, 1, 1, 1 / q, 1};
    }
    throw "Illegal Biquad Type";
}

BiquadCoeffs bilinear(const Prototype &p, double k, bool firstOrder)
{
    const double k2 = k * k;
    if (firstOrder) {
        const double d = p.a1 + p.a0 * k;
        return {(p.a0 * k - p.a1) / d, 0.0, (p.b1 + p.b0 * k) / d, (p.b0 * k - p.b1) / d, 0.0};
    }
    const double d = p.a2 + p.a1 * k + p.a0 * k2;
    return {2.0 * (p.a0 * k2 - p.a2) / d,
            (p.a2 - p.a1 * k + p.a0 * k2) / d,
            (p.b2 + p.b1 * k + p.b0 * k2) / d,
            2.0 * (p.b0 * k2 - p.b2) / d,
            (p.b2 - p.b1 * k + p.b0 * k2) / d};
}

} // namespace

BiquadFilter::BiquadFilter(const BiquadParam &param, const SamplingMetaData &grid, CoeffDefPolicy)
    : Filter(grid)
    , m_param(param)
{
    const int type = int(param.type);
    if (type < int(Eqtype::LowPass6) || type > int(Eqtype::Allpass12))
        throw "Illegal Biquad Type";

    // Gain sections this close to 0 dB are treated as flat; the devices expect exactly this b0.
    if (hasGain(param.type) && std::abs(param.gain) < 0.01) {
        m_coeffs = {0.0, 0.0, 1.000000238, 0.0, 0.0};
        return;
    }
    const double corner = std::numbers::pi * param.freq / grid.f;
    const Prototype p = prototype(param.type, param.q, param.gain, std::cos(corner));
    m_coeffs = bilinear(p, std::tan(corner), isFirstOrder(param.type));
}

BiquadFilter::BiquadFilter(double freq,
                           Eqtype type,
                           double q,
                           double gain,
                           const SamplingMetaData &grid,
                           CoeffDefPolicy policy)
    : BiquadFilter(BiquadParam{freq, type, q, gain}, grid, policy)
{}

std::complex<double> BiquadFilter::valueAt(double omega) const
{
    const auto [z1, z2] = delayPhasors(omega, m_grid.f);
    return responseAt(z1, z2);
}

std::complex<double> BiquadFilter::responseAt(std::complex<double> z1,
                                              std::complex<double> z2) const
{
    const std::complex<double> numerator = m_coeffs.b0 + m_coeffs.b1 * z1 + m_coeffs.b2 * z2;
    const std::complex<double> denominator = 1.0 + m_coeffs.a1 * z1 + m_coeffs.a2 * z2;
    return numerator / denominator;
}

std::pair<std::complex<double>, std::complex<double>>
BiquadFilter::delayPhasors(double omega, double sampleRateHz)
{
    const double theta = omega / sampleRateHz;
    return {{std::cos(theta), -std::sin(theta)}, {std::cos(2.0 * theta), -std::sin(2.0 * theta)}};
}

} // namespace Lzk
