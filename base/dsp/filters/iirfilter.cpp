#include "iirfilter.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

constexpr int maxBesselOrder = 10;

// One normalised low-pass factor 1 + g*P + h*P^2 (h = 0: first order).
struct Factor
{
    double g = 0.0;
    double h = 0.0;
};

// Factors of the -3 dB normalised Bessel polynomials, orders 1 .. 10.
constexpr std::array<std::array<Factor, 5>, maxBesselOrder> besselFactors{{
    {{{1.0, 0.0}}},
    {{{1.3617, 0.618}}},
    {{{0.756, 0.0}, {0.9996, 0.4772}}},
    {{{1.3397, 0.4889}, {0.7743, 0.389}}},
    {{{0.6656, 0.0}, {1.1402, 0.4128}, {0.6216, 0.3245}}},
    {{{1.2217, 0.3887}, {0.9686, 0.3505}, {0.5131, 0.2756}}},
    {{{0.5937, 0.0}, {1.0944, 0.3395}, {0.8304, 0.3011}, {0.4332, 0.2381}}},
    {{{1.1112, 0.3162}, {0.9754, 0.2979}, {0.7202, 0.2621}, {0.3728, 0.2087}}},
    {{{0.5386, 0.0}, {1.0244, 0.2834}, {0.871, 0.2636}, {0.632, 0.2311}, {0.3257, 0.1854}}},
    {{{1.0215, 0.265}, {0.9393, 0.2549}, {0.7815, 0.2351}, {0.5604, 0.2059}, {0.2883, 0.1665}}},
}};

Factor butterworthFactor(int order, int i)
{
    if (order % 2 == 0)
        return {2.0 * std::cos((2 * i + 1) * std::numbers::pi / (2.0 * order)), 1.0};
    if (i == 0)
        return {1.0, 0.0};
    return {2.0 * std::cos(i * std::numbers::pi / order), 1.0};
}

Factor criticalFactor(int order, int i)
{
    // Every factor at the same frequency, placed so that the cascade is -3 dB at the corner.
    const double alpha = std::sqrt(std::pow(2.0, 1.0 / order) - 1.0);
    if (order % 2 == 1 && i == 0)
        return {alpha, 0.0};
    return {2.0 * alpha, alpha * alpha};
}

// The square of a Butterworth filter of half the order.
Factor linkwitzRileyFactor(int order, int i)
{
    if (order % 4 == 0) {
        const int m = i < order / 4 ? 2 * i + 1 : 2 * i + 1 - order / 2;
        return {2.0 * std::cos(m * std::numbers::pi / order), 1.0};
    }
    if (i == 0)
        return {2.0, 1.0};
    const int j = i + 1 <= (order + 2) / 4 ? i + 1 : i + 1 - order / 4;
    return {2.0 * std::cos((2 * j - 2) * std::numbers::pi / order), 1.0};
}

Factor factor(Characteristic characteristic, int order, int i)
{
    switch (characteristic) {
    case Characteristic::Critical:
        return criticalFactor(order, i);
    case Characteristic::Bessel:
        return besselFactors.at(std::size_t(order - 1)).at(std::size_t(i));
    case Characteristic::Butterworth:
        return butterworthFactor(order, i);
    case Characteristic::LinkwitzRiley:
        return linkwitzRileyFactor(order, i);
    }
    throw "Logical error: Unknown filter type!";
}

const char *characteristicName(Characteristic characteristic)
{
    switch (characteristic) {
    case Characteristic::Critical:
        return "Critical";
    case Characteristic::Bessel:
        return "Bessel";
    case Characteristic::Butterworth:
        return "Butterworth";
    case Characteristic::LinkwitzRiley:
        return "Linkwitz-Riley";
    }
    return "unknown";
}

} // namespace

IirFilter::IirFilter(double frequency,
                     Filtertype filtertype,
                     Characteristic characteristic,
                     int order,
                     const SamplingMetaData &grid)
    : Filter(grid)
    , m_frequency(frequency)
    , m_filtertype(filtertype)
    , m_characteristic(characteristic)
    , m_order(order)
{
    if (order <= 0)
        return;
    const int kind = int(characteristic);
    if (kind < int(Characteristic::Critical) || kind > int(Characteristic::LinkwitzRiley))
        throw "Logical error: Unknown filter type!";
    if (!isCombinationAllowed(characteristic, order)) {
        const std::string allowed = characteristic == Characteristic::Bessel
                                        ? "orders 1 to " + std::to_string(maxBesselOrder)
                                        : std::string("even orders only");
        throw std::invalid_argument(std::string("IIR filter: ") + characteristicName(characteristic)
                                    + " of order " + std::to_string(order) + " is not available ("
                                    + allowed + ")");
    }
    if (filtertype != Filtertype::LowPass && filtertype != Filtertype::HighPass)
        throw std::invalid_argument("IIR filter: unknown filter type "
                                    + std::to_string(int(filtertype)));

    const bool lowPass = filtertype == Filtertype::LowPass;
    const double warpedCorner = std::tan(std::numbers::pi * frequency / grid.f);
    const int sectionCount = std::max(1, (order + 1) / 2);
    m_sections.reserve(std::size_t(sectionCount));
    for (int i = 0; i < sectionCount; ++i) {
        const Factor f = factor(characteristic, order, i);
        // Scale of the section's corner against the filter's, in the pre-warped domain.
        double scale = f.h > 0.0 && f.g > 0.0 ? std::sqrt(f.h) : f.g;
        if (lowPass)
            scale = 1.0 / scale;
        const double sectionFrequency = grid.f / std::numbers::pi * std::atan(scale * warpedCorner);
        const Eqtype type = f.h == 0.0 ? (lowPass ? Eqtype::LowPass6 : Eqtype::HighPass6)
                                       : (lowPass ? Eqtype::LowPass12 : Eqtype::HighPass12);
        m_sections.push_back(std::make_unique<BiquadFilter>(
            sectionFrequency, type, std::sqrt(f.h) / f.g, 0.0, grid, BiquadFilter::DefaultCoeffs));
    }
}

std::complex<double> IirFilter::valueAt(double omega) const
{
    // Every section runs on this filter's grid, so they share one set of phasors.
    const auto [z1, z2] = BiquadFilter::delayPhasors(omega, m_grid.f);
    std::complex<double> product(1.0, 0.0);
    for (const auto &section : m_sections)
        product *= section->responseAt(z1, z2);
    return product;
}

std::vector<BiquadCoeffs> IirFilter::coeffs() const
{
    std::vector<BiquadCoeffs> result;
    result.reserve(m_sections.size());
    for (const auto &section : m_sections)
        result.push_back(section->coeffs());
    return result;
}

bool IirFilter::isCombinationAllowed(Characteristic characteristic, int order)
{
    if (order <= 0)
        return false;
    switch (characteristic) {
    case Characteristic::Critical:
    case Characteristic::Butterworth:
        return true;
    case Characteristic::Bessel:
        return order <= maxBesselOrder;
    case Characteristic::LinkwitzRiley:
        return order % 2 == 0;
    }
    return false;
}

} // namespace Lzk
