#pragma once

#include "filter.h"

#include <atomic>
#include <complex>
#include <vector>

namespace Lzk {

class FftBuffer;

// Single-precision FIR coefficients as a device runs them, with their response on the
// filter's grid, the window the design applied (for display only) and the latency the
// design built in.
class FirFilter final : public Filter
{
public:
    // The kind of finished coefficients handed to a design.
    enum class PhaseCharacteristic : int { LinearPhase = 0, MinimumPhase = 1 };

    // The buffer must have been made for the grid's point count (std::invalid_argument
    // otherwise).
    FirFilter(const SamplingMetaData &grid,
              std::vector<float> coeffs,
              const FftBuffer &buffer,
              int latencySamples);

    void computeAmplitudesFromCoeffs(const FftBuffer &buffer);

    // The nearest bin; outside the grid a warning is logged and 0 returned.
    std::complex<double> valueAt(double omega) const override;
    // Log-polar interpolation between the neighbouring bins; outside the grid (negative
    // frequencies included) a warning is logged and 0 returned.
    std::complex<double> valueAtInterpolate(double omega) const;
    std::vector<std::complex<float>> getVector() const override { return m_response; }
    // latency / fs, seconds.
    double delayIntroduced() const override;

    const std::vector<float> &getFirCoeffs() const { return m_firCoeffs; }
    const std::vector<float> &getWindowCoeffs() const { return m_windowCoeffs; }
    void setWindowCoeffs(std::vector<float> window) { m_windowCoeffs = std::move(window); }
    int latency() const { return m_latency; }

    // Energy centre of the coefficients, samples.
    double estimateDelay_smp() const;
    // Largest magnitude of the response.
    float passbandGain() const;

    // Turns on the debug dumps of the FIR design; set before designs start.
    static void setDebugFlag(bool on) { s_debug.store(on, std::memory_order_relaxed); }
    static bool debugFlag() { return s_debug.load(std::memory_order_relaxed); }

private:
    std::vector<std::complex<float>> m_response;
    std::vector<float> m_firCoeffs;
    std::vector<float> m_windowCoeffs;
    int m_latency = 0; // samples

    static std::atomic<bool> s_debug;
};

} // namespace Lzk
