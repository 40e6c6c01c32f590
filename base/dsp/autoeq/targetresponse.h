#pragma once

#include <base/dsp/filters/filter.h>

#include <memory>

namespace Lzk {

class IirFilter;
struct AutoEqConfig;

// The response an auto-EQ configuration aims at: high pass, low pass, the active EQ sections
// and a tilt of slopeDbOctave that is 0 dB at 1 kHz.
class TargetResponse final : public Filter
{
public:
    // Errors of the crossover filters propagate as they are thrown there.
    TargetResponse(const AutoEqConfig &config, const SamplingMetaData &grid);
    ~TargetResponse() override;

    // A result with a NaN real part (0 * inf at omega 0 under a falling tilt) becomes 0.
    std::complex<double> valueAt(double omega) const override;
    double absValueAt(double omega) const;

private:
    std::unique_ptr<IirFilter> m_highPass;
    std::unique_ptr<IirFilter> m_lowPass;
    std::unique_ptr<SerialFilter> m_eq;
    double m_tiltExponent = 0.0;
    double m_tiltScale = 1.0;
};

} // namespace Lzk
