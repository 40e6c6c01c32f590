#pragma once

#include <base/dsp/filters/filter.h>

#include <armadillo>

#include <atomic>
#include <complex>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Lzk {

class CrossoverTarget;
class FastFirFactory;
class FftBuffer;
struct AutoEqConfig;
struct CrossoverConfig;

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

    // Design from filters, coefficients and magnitude curves (firdesign.cpp). Every factory
    // throws std::domain_error rather than return a filter with a non-finite coefficient.

    // Linear phase: the sampled response, centred on tap taps / 2 under a Tukey window.
    static std::unique_ptr<FirFilter> fromFilter(const Filter &filter, std::size_t taps);
    // The product of the filters' responses on the first filter's grid. Throws
    // std::out_of_range without filters or when a filter has fewer values than its grid.
    static std::unique_ptr<FirFilter>
    fromSeries(const std::vector<const Filter *> &filters, std::size_t taps, bool invert);
    // As above on the factory's grid and FFT buffer; the factory serves one design at a time.
    static std::unique_ptr<FirFilter> fromSeries(const FastFirFactory *factory,
                                                 const std::vector<const Filter *> &filters,
                                                 std::size_t taps,
                                                 bool invert);
    static std::unique_ptr<FirFilter> fromFirCoeffs(const std::vector<float> &coeffs,
                                                    const SamplingMetaData &grid,
                                                    PhaseCharacteristic phase,
                                                    const std::vector<float> &window);
    // A unit impulse of taps coefficients; std::out_of_range for 0 taps.
    static std::unique_ptr<FirFilter> buildBypass(std::size_t taps, const SamplingMetaData &grid);
    // Minimum phase with the curve's magnitude normalised to its mean between 750 and
    // 1500 Hz. The curve has one magnitude per bin of curveGrid.
    static std::unique_ptr<FirFilter> fromModelCurveMinPhase(const std::vector<double> &magnitudes,
                                                             const SamplingMetaData &curveGrid,
                                                             std::size_t taps,
                                                             const SamplingMetaData &filterGrid);
    // Minimum-phase correction of a measured magnitude response towards the configuration's
    // target. Throws std::out_of_range when the 750 .. 1500 Hz band holds no bin and
    // std::domain_error when the response has no energy there.
    static std::unique_ptr<FirFilter> fromAutoEq(const std::vector<float> &magnitudes,
                                                 const SamplingMetaData &measurementGrid,
                                                 const AutoEqConfig &config,
                                                 std::size_t taps,
                                                 const SamplingMetaData &filterGrid);
    // window[i] * ifft(spectrum)[i] / g for i below the window length, where g is the mean
    // magnitude of the bins in [band.first, band.second) Hz, or 1 when band.first <= 0. The
    // spectrum is two-sided (N bins) with the angular step of grid. Throws std::out_of_range
    // for a band without bins and std::domain_error when g is not positive and finite.
    static arma::fvec computeCoeffs(const arma::cx_vec &spectrum,
                                    const SamplingMetaData &grid,
                                    const arma::fvec &window,
                                    std::pair<double, double> band);

    // Crossover design (crossoverdesign.cpp): the FIR of one output channel whose response,
    // times the measurement when one is given and equalised, follows the target with the
    // configured delay and level. Latency 0; the window used is kept as the window
    // coefficients.
    static std::unique_ptr<FirFilter>
    buildCrossover(const std::vector<std::complex<float>> &measurement,
                   const SamplingMetaData &measurementGrid,
                   const CrossoverConfig &config,
                   const CrossoverTarget &target,
                   const SamplingMetaData &filterGrid);

    // The impulse-response window of a crossover design; defined in crossoverconfig.h.
    struct WindowBuilder;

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
