#pragma once

#include "biquadfilter.h"

#include <memory>
#include <vector>

namespace Lzk {

// A crossover high or low pass as a cascade of biquad sections.
class IirFilter final : public Filter
{
public:
    // An order <= 0 builds no section (the filter is off and answers 1). Throws the bare
    // string "Logical error: Unknown filter type!" for an unknown characteristic and
    // std::invalid_argument for any other combination isCombinationAllowed refuses (a Bessel
    // order above 10, an odd Linkwitz-Riley order) or an unknown filter type.
    IirFilter(double frequency,
              Filtertype filtertype,
              Characteristic characteristic,
              int order,
              const SamplingMetaData &grid);

    std::complex<double> valueAt(double omega) const override;

    // One record per section, in section order.
    std::vector<BiquadCoeffs> coeffs() const;

    static bool isCombinationAllowed(Characteristic characteristic, int order);

    const std::vector<std::unique_ptr<BiquadFilter>> &sections() const { return m_sections; }
    double frequency() const { return m_frequency; }
    Filtertype filtertype() const { return m_filtertype; }
    Characteristic characteristic() const { return m_characteristic; }
    int order() const { return m_order; }

private:
    std::vector<std::unique_ptr<BiquadFilter>> m_sections;
    double m_frequency = 0.0; // Hz
    Filtertype m_filtertype = Filtertype::LowPass;
    Characteristic m_characteristic = Characteristic::Butterworth;
    int m_order = 0;
};

} // namespace Lzk
