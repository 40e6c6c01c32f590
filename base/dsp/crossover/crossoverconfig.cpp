#include "crossoverconfig.h"

#include <base/dsp/filters/windowfunctions.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Lzk {

bool operator==(const CrossoverConfig &a, const CrossoverConfig &b)
{
    return a.smoothingOctFraction == b.smoothingOctFraction && a.targetDelay == b.targetDelay
           && a.targetSpl == b.targetSpl && a.taps == b.taps
           && a.equalizeMeasurement == b.equalizeMeasurement && a.lowPassOnly == b.lowPassOnly
           && a.irWindowing == b.irWindowing && a.useOptimizer == b.useOptimizer
           && a.irWindow.n_elem == b.irWindow.n_elem && arma::all(a.irWindow == b.irWindow);
}

FirFilter::WindowBuilder
FirFilter::WindowBuilder::fromCrossoverConfig(const CrossoverConfig &config, double peakSample)
{
    return {config.irWindowing, config.irWindow, config.taps, peakSample};
}

arma::fvec FirFilter::WindowBuilder::compute() const
{
    if (windowing && !customWindow.is_empty())
        return customWindow;
    if (taps < 1)
        throw std::invalid_argument("A FIR window needs at least one tap, not "
                                    + std::to_string(taps));
    if (!windowing)
        return arma::fvec(arma::uword(taps), arma::fill::ones);

    // std::clamp would pass a NaN through.
    const auto fraction = [](double r) { return r > 0.0 ? std::min(r, 1.0) : 0.0; };
    const double r = peakSample / double(taps);
    return asymTukey(arma::uword(taps), float(0.5 * fraction(r)), float(0.5 * fraction(1.0 - r)));
}

} // namespace Lzk
