#include "crossoverconfig.h"
#include "crossovertarget.h"

#include <base/dsp/filters/impulsemeasures.h>
#include <base/dsp/filters/spectrumutils.h>
#include <base/dsp/filters/windowfunctions.h>
#include <base/dsp/fir/fastfirfactory.h>
#include <base/dsp/fir/firdesign.h>
#include <base/dsp/fir/firfilter.h>
#include <base/dsp/fir/phase.h>
#include <base/dsp/fir/resample.h>
#include <base/dsp/optim/neldermead.h>

#include <boost/math/special_functions/legendre.hpp>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

// Every crossover design runs on 8193 bins (N = 16384) at the filter's sample rate,
// whatever the resolution of the measurement.
constexpr std::uint64_t designBins = 8193;
constexpr int legendreTerms = 9;
// 10 dB below the maximum, as the single-precision constant it always was (not sqrt(10)).
constexpr double lowFlankRatio = 3.1627767086029053;
// Pascal per unit of a measurement at 0 dB SPL.
constexpr double referencePressure = 2e-5;

double binSpacingHz(const SamplingMetaData &grid)
{
    return grid.omegaStep / (2.0 * std::numbers::pi);
}

// The measured magnitude with its low flank (lowest way) and deep dips lifted, smoothed.
arma::vec equalisedMagnitude(const arma::cx_vec &measured,
                             const SamplingMetaData &grid,
                             const CrossoverConfig &config)
{
    arma::vec magnitude = arma::abs(measured);
    if (config.lowPassOnly) {
        const arma::vec wide = logSmooth(magnitude, binSpacingHz(grid), 1.0);
        const double threshold = wide.max() / lowFlankRatio;
        arma::uword k = 1;
        while (k < magnitude.n_elem && !(magnitude[k] > threshold))
            ++k;
        magnitude.head(std::min<arma::uword>(k, magnitude.n_elem)).fill(threshold);
    }
    magnitude = logSmooth(magnitude, binSpacingHz(grid), config.smoothingOctFraction);
    const double peak = magnitude.max();
    // A silent measurement would be equalised by an infinite gain.
    if (!(peak > 0.0 && std::isfinite(peak)))
        throw std::domain_error("buildCrossover: the smoothed measurement peaks at "
                                + std::to_string(peak));
    // Dips more than 40 dB below the maximum are not filled.
    return arma::clamp(magnitude, peak / 100.0, peak);
}

// The spectrum the design divides by: the smoothed measured magnitude, with the measured
// phase when phase is equalised too.
arma::cx_vec measurementSpectrum(const arma::cx_vec &measured,
                                 const arma::vec &magnitude,
                                 EqualizeMeasurement mode)
{
    arma::cx_vec spectrum(magnitude.n_elem);
    for (arma::uword k = 0; k < magnitude.n_elem; ++k) {
        const double a = std::abs(measured[k]);
        spectrum[k] = mode == EqualizeMeasurement::FrAndPhase && a != 0.0
                          ? magnitude[k] * measured[k] / a
                          : std::complex<double>(magnitude[k], 0.0);
    }
    return spectrum;
}

// Positions of the taps on [-1, 1], in single precision like the coefficients.
arma::fvec tapPositions(arma::uword length)
{
    arma::fvec u(length);
    for (arma::uword i = 0; i + 1 < length; ++i)
        u[i] = -1.0f + 2.0f * float(i) / float(length - 1);
    if (length > 0)
        u[length - 1] = 1.0f;
    return u;
}

// Refines the unrefined coefficients by associated Legendre functions of order 1, which all
// vanish at both ends of the filter, towards the desired magnitude and the target delay of
// the equalised system.
arma::fvec computeOptimizedCoeffs(const arma::cx_vec &desired,
                                  const SamplingMetaData &grid,
                                  const arma::fvec &window,
                                  const arma::cx_vec &measurement,
                                  double targetDelay)
{
    const arma::fvec start
        = FirFilter::computeCoeffs(completeFrequencyVector(desired), grid, window, {-1.0, -1.0});
    const arma::fvec u = tapPositions(start.n_elem);
    arma::fmat basis(start.n_elem, legendreTerms);
    for (arma::uword i = 0; i < start.n_elem; ++i) {
        for (int j = 0; j < legendreTerms; ++j)
            basis(i, j) = float(boost::math::legendre_p(j + 1, 1, double(u[i])));
    }
    const auto candidate = [&](const arma::vec &x) {
        std::vector<float> coeffs(start.begin(), start.end());
        for (int j = 0; j < legendreTerms; ++j) {
            const float weight = float(x[j]);
            for (arma::uword i = 0; i < coeffs.size(); ++i)
                coeffs[i] += weight * basis(i, j);
        }
        return coeffs;
    };

    const FastFirFactory factory(grid);
    const arma::vec desiredDb = dBAmpl(arma::abs(desired));
    const arma::vec desiredMagnitude = arma::abs(desired);
    const arma::vec measuredMagnitude = arma::abs(measurement);
    const arma::vec frequencyHz = arma::clamp(
        arma::regspace<arma::vec>(0.0, double(grid.n) - 1.0) * binSpacingHz(grid), 20.0, grid.f);

    const auto cost = [&](const arma::vec &x) {
        const auto filter = factory.build(candidate(x), 0);
        const std::vector<std::complex<float>> values = filter->getVector();
        arma::cx_vec response(values.size());
        for (arma::uword k = 0; k < response.n_elem; ++k)
            response[k] = values[k];

        const arma::vec magnitude = arma::abs(response);
        arma::vec weight = arma::max(magnitude, desiredMagnitude) % measuredMagnitude / frequencyHz;
        weight.elem(arma::find(frequencyHz > 24000.0)).zeros();
        const arma::vec levelError = arma::square(dBAmpl(magnitude) - desiredDb);
        // A pure delay of tau seconds has the phase slope -tau.
        const arma::vec delay = -groupDelay(response % measurement, grid);
        arma::vec delayError = arma::square(delay - targetDelay);
        delayError[0] = 0.0;
        return std::sqrt(arma::accu(weight % levelError)
                         + 1000.0 * arma::accu(weight % delayError));
    };

    // Relative steps from x = 0: every initial step is the absolute 0.00025.
    const NelderMeadParams params{.xTolerance = 1e-4,
                                  .fTolerance = 1e-4,
                                  .maxIterationsPerDimension = 200,
                                  .maxEvaluationsPerDimension = 200,
                                  .relativeSteps = true,
                                  .absoluteStep = 0.00025,
                                  .relativeStep = 0.05};
    const NelderMeadResult best = nelderMeadMinimize(
        cost, arma::vec(legendreTerms, arma::fill::zeros), params, [](int, double, double) {});
    return arma::fvec(candidate(best.x));
}

} // namespace

std::unique_ptr<FirFilter>
FirFilter::buildCrossover(const std::vector<std::complex<float>> &measurement,
                          const SamplingMetaData &measurementGrid,
                          const CrossoverConfig &config,
                          const CrossoverTarget &target,
                          const SamplingMetaData &filterGrid)
{
    if (!(filterGrid.f > 0.0 && std::isfinite(filterGrid.f)))
        throw std::invalid_argument("buildCrossover: no sample rate on " + filterGrid.toString());
    if (config.taps < 1)
        throw std::invalid_argument("buildCrossover: " + std::to_string(config.taps) + " taps");

    const SamplingMetaData grid(filterGrid.f, designBins);
    arma::cx_vec targetValues(designBins);
    for (arma::uword k = 0; k < designBins; ++k)
        targetValues[k] = target.valueAt(double(k) * grid.omegaStep);
    arma::cx_vec desired = mixedPhaseFilterFromMinimal(targetValues, grid, config.targetDelay);

    arma::cx_vec measured(designBins, arma::fill::value(std::complex<double>(1.0, 0.0)));
    const bool equalising
        = config.equalizeMeasurement != EqualizeMeasurement::Off && !measurement.empty();
    double offsetSamples = 0.0;
    if (equalising) {
        const arma::cx_vec resampled = resample(measurement, measurementGrid, grid, false);
        offsetSamples = curveOffset_samples(resampled);
        const arma::vec magnitude = equalisedMagnitude(resampled, grid, config);
        measured = measurementSpectrum(resampled, magnitude, config.equalizeMeasurement);
        desired /= measured;
    }

    const double peakSample = config.targetDelay * grid.f - offsetSamples;
    arma::fvec window(arma::uword(config.taps), arma::fill::ones);
    const double gain = arma::abs(desired).max();
    if (!(gain > 0.0 && std::isfinite(gain)))
        throw std::domain_error("buildCrossover: the desired response peaks at "
                                + std::to_string(gain));
    desired /= gain;

    arma::fvec coeffs;
    if (config.targetDelay <= 0.0) {
        const arma::cx_vec minimumPhase = minimumPhaseSpectrum(arma::abs(desired));
        if (config.irWindowing) {
            window = config.irWindow.is_empty() ? oneSidedTukey(arma::uword(config.taps), 0.5f)
                                                : config.irWindow;
        }
        coeffs = computeCoeffs(minimumPhase, grid, window, {-1.0, -1.0});
    } else {
        window = WindowBuilder::fromCrossoverConfig(config, peakSample).compute();
        coeffs = config.useOptimizer
                     ? computeOptimizedCoeffs(desired, grid, window, measured, config.targetDelay)
                     : computeCoeffs(completeFrequencyVector(desired), grid, window, {-1.0, -1.0});
    }

    // Undo the normalisation; an equalised response is a pressure in Pa re 20 uPa.
    const double scale
        = equalising ? gain * std::pow(10.0, config.targetSpl / 20.0) * referencePressure : gain;
    coeffs *= float(scale);

    auto filter = fromFirCoeffs(std::vector<float>(coeffs.begin(), coeffs.end()),
                                filterGrid,
                                PhaseCharacteristic::MinimumPhase,
                                {});
    filter->setWindowCoeffs(std::vector<float>(window.begin(), window.end()));
    return filter;
}

} // namespace Lzk
