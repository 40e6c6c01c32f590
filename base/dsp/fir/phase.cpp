#include "phase.h"

#include <base/dsp/filters/samplingmetadata.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

constexpr double pi = std::numbers::pi;

arma::vec phaseOf(const arma::cx_vec &spectrum)
{
    arma::vec phase(spectrum.n_elem);
    for (arma::uword i = 0; i < spectrum.n_elem; ++i)
        phase[i] = std::atan2(spectrum[i].imag(), spectrum[i].real());
    return phase;
}

} // namespace

void unwrapVec(arma::vec &phase, double centre)
{
    const double upper = (centre + 1.0) * pi;
    const double lower = (centre - 1.0) * pi;
    double k = 0.0;
    for (arma::uword i = 1; i < phase.n_elem; ++i) {
        const double step = phase[i] + 2.0 * pi * k - phase[i - 1];
        if (step > upper)
            k -= 1.0;
        else if (step < lower)
            k += 1.0;
        phase[i] += 2.0 * pi * k;
    }
}

arma::vec groupDelay(const arma::cx_vec &spectrum, const SamplingMetaData &grid)
{
    const arma::vec phase = phaseOf(spectrum);
    arma::vec delay(phase.n_elem);
    const double step = grid.omegaStep * 0.5 / pi * 2.0 * pi;
    for (arma::uword i = 0; i < phase.n_elem; ++i) {
        double d = i == 0 ? phase[0] : phase[i] - phase[i - 1];
        if (i > 0) {
            if (d > pi)
                d -= 2.0 * pi;
            else if (d <= -pi)
                d += 2.0 * pi;
        }
        delay[i] = d / step;
    }
    return delay;
}

arma::cx_vec analyticSignal(const arma::vec &samples)
{
    const arma::uword count = samples.n_elem;
    if (count == 0)
        return {};
    arma::cx_vec spectrum = arma::fft(samples);
    const arma::uword half = count / 2;
    for (arma::uword i = 1; i < count; ++i) {
        if (i < half)
            spectrum[i] *= 2.0;
        else if (i > half)
            spectrum[i] = 0.0;
    }
    return arma::ifft(spectrum);
}

int findTransitionIndex(const arma::vec &wrappedPhase,
                        const SamplingMetaData &grid,
                        double delaySeconds,
                        int skipBins)
{
    const long long differences = (long long)wrappedPhase.n_elem - 1 - skipBins;
    if (skipBins < 0 || differences < 0)
        throw std::invalid_argument("findTransitionIndex: cannot skip " + std::to_string(skipBins)
                                    + " of " + std::to_string(wrappedPhase.n_elem) + " bins");
    // Only the differences that the scan can reach are formed; the scan goes downwards
    // and stops at the first one above the threshold.
    for (long long k = differences; k >= 1; --k) {
        double s = wrappedPhase[arma::uword(k - 1)] - wrappedPhase[arma::uword(k)];
        if (s > pi / 2.0)
            s -= 2.0 * pi;
        else if (s <= -3.0 * pi / 2.0)
            s += 2.0 * pi;
        if (s / grid.omegaStep > delaySeconds)
            return int(k);
    }
    return 0;
}

arma::cx_vec mixedPhaseFilterFromMinimal(const arma::cx_vec &minimumPhase,
                                         const SamplingMetaData &grid,
                                         double delaySeconds)
{
    const arma::vec phase = phaseOf(minimumPhase);
    // The top 1 % of the bins are left out of the search.
    const int skip = int(std::min<std::uint64_t>(grid.n / 100, INT_MAX));
    const int k = findTransitionIndex(phase, grid, delaySeconds, skip);
    arma::cx_vec result(minimumPhase.n_elem);
    const double shift = double(k) * grid.omegaStep * delaySeconds + phase.at(arma::uword(k));
    for (arma::uword i = 0; i < result.n_elem; ++i) {
        const double newPhase
            = i < arma::uword(k) ? phase[i] - shift : -grid.omegaStep * double(i) * delaySeconds;
        result[i] = std::abs(minimumPhase[i])
                    * std::complex<double>(std::cos(newPhase), std::sin(newPhase));
    }
    return result;
}

} // namespace Lzk
