#pragma once

#include <complex>

namespace Lzk {

// The desired acoustic response of one output channel: its band with the crossover slopes,
// the compensation of its neighbours and the global target. Only read while a FIR is
// designed, from the designing thread.
class CrossoverTarget
{
public:
    // omega in rad/s.
    virtual std::complex<double> valueAt(double omega) const = 0;
    // The edges of the channel's band, Hz.
    virtual double lowerFrequency() const = 0;
    virtual double upperFrequency() const = 0;
    virtual ~CrossoverTarget() = default;
};

} // namespace Lzk
