#include "firdesign.h"

#include "fastfirfactory.h"
#include "fftbuffer.h"
#include "firfilter.h"
#include "phase.h"

#include <base/dsp/autoeq/autoeqconfig.h>
#include <base/dsp/autoeq/targetresponse.h>
#include <base/dsp/files/spkwriter.h>
#include <base/dsp/filters/spectrumutils.h>
#include <base/dsp/filters/windowfunctions.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

// Numbers the minimum-phase designs in the names of their debug dumps. Two threads may
// draw numbers in either order; that only renames files.
std::atomic<int> s_debugCounter{0};

// ln(10) / 20: dB to the exponent of e.
constexpr double dbToNaturalExponent = 0.1151292546497023;
// The smallest magnitude a logarithm is taken of.
constexpr double magnitudeFloor = std::numeric_limits<double>::epsilon();

// A finished design goes to presets and devices; a NaN or an infinity must stop here.
template <typename Coeffs> void requireFinite(const Coeffs &coeffs, const char *design)
{
    for (std::size_t i = 0; i < std::size_t(coeffs.size()); ++i) {
        if (!std::isfinite(coeffs[i]))
            throw std::domain_error(std::string(design) + ": coefficient " + std::to_string(i)
                                    + " is not finite");
    }
}

// Writes one step of a design as a one-channel spectrum file in the working directory, on a
// 48 kHz grid as long as the vector.
template <typename ColT> void dumpStep(const char *step, int design, const ColT &values)
{
    if (design <= 0 || !FirFilter::debugFlag())
        return;
    std::vector<std::complex<float>> channel(values.n_elem);
    for (arma::uword i = 0; i < values.n_elem; ++i)
        channel[i] = std::complex<float>(values[i]);
    SpkWriter writer(std::string(step) + std::to_string(design) + ".spk",
                     SamplingMetaData(48000.0, values.n_elem),
                     1);
    writer.write(channel);
}

double binSpacingHz(const SamplingMetaData &grid)
{
    return grid.omegaStep / (2.0 * std::numbers::pi);
}

// The bins k with lo <= k * spacing < hi, as [first, end). Throws when none lies in a curve
// of the given length: the mean level over them would divide by zero.
std::pair<arma::uword, arma::uword>
bandBins(const SamplingMetaData &grid, double loHz, double hiHz, arma::uword length)
{
    const double spacing = binSpacingHz(grid);
    const double first = std::trunc(loHz / spacing);
    const double end = std::trunc(hiHz / spacing);
    if (!(first >= 0.0 && first < end && end <= double(length)))
        throw std::out_of_range("Band " + std::to_string(loHz) + " .. " + std::to_string(hiHz)
                                + " Hz holds no bin of " + std::to_string(length) + " on "
                                + grid.toString());
    return {arma::uword(first), arma::uword(end)};
}

// The minimum-phase FIR of a one-sided magnitude curve, its level set by the curve's mean
// between 750 and 1500 Hz.
arma::fvec minimumPhaseCoeffs(const arma::vec &magnitudes,
                              const SamplingMetaData &grid,
                              std::size_t taps,
                              int design)
{
    const arma::cx_vec spectrum = minimumPhaseSpectrum(magnitudes, design);
    const arma::fvec window = oneSidedTukey(taps, 0.5f);
    return FirFilter::computeCoeffs(spectrum, grid, window, {750.0, 1500.0});
}

std::vector<float> toStdVector(const arma::fvec &values)
{
    return std::vector<float>(values.begin(), values.end());
}

} // namespace

arma::cx_vec minimumPhaseSpectrum(const arma::vec &oneSidedMagnitude, int debugDesign)
{
    arma::vec logMagnitude = completeFrequencyVector(oneSidedMagnitude);
    dumpStep("04-with_negative_frequencies-", debugDesign, logMagnitude);

    // std::max would pass a NaN through.
    logMagnitude.transform(
        [](double v) { return std::log(v > magnitudeFloor ? v : magnitudeFloor); });
    dumpStep("05-logarithmized-", debugDesign, logMagnitude);

    // ln|H| - j Hilbert(ln|H|): the exponent of the minimum-phase spectrum.
    arma::cx_vec spectrum = arma::conj(analyticSignal(logMagnitude));
    dumpStep("07-analytic_signal-", debugDesign, spectrum);

    spectrum.transform([](std::complex<double> v) { return std::exp(v); });
    dumpStep("08-exped-", debugDesign, spectrum);
    return spectrum;
}

arma::fvec FirFilter::computeCoeffs(const arma::cx_vec &spectrum,
                                    const SamplingMetaData &grid,
                                    const arma::fvec &window,
                                    std::pair<double, double> band)
{
    double gain = 1.0;
    if (band.first > 0.0) {
        const auto [first, end] = bandBins(grid, band.first, band.second, spectrum.n_elem);
        gain = arma::mean(arma::abs(spectrum.subvec(first, end - 1)));
        if (!(gain > 0.0 && std::isfinite(gain)))
            throw std::domain_error("computeCoeffs: mean level " + std::to_string(gain)
                                    + " between " + std::to_string(band.first) + " and "
                                    + std::to_string(band.second) + " Hz");
    }

    const arma::vec impulse = arma::real(arma::ifft(spectrum));
    arma::fvec coeffs(window.n_elem);
    // impulse(i) checks the bounds: a window longer than the spectrum is an error.
    for (arma::uword i = 0; i < window.n_elem; ++i)
        coeffs(i) = float(double(window(i)) * impulse(i) / gain);
    return coeffs;
}

std::unique_ptr<FirFilter> FirFilter::fromFirCoeffs(const std::vector<float> &coeffs,
                                                    const SamplingMetaData &grid,
                                                    PhaseCharacteristic phase,
                                                    const std::vector<float> &window)
{
    requireFinite(coeffs, "fromFirCoeffs");
    const FftBuffer buffer(grid.n);
    const int latency = phase == PhaseCharacteristic::LinearPhase ? int(coeffs.size() / 2) : 0;
    auto filter = std::make_unique<FirFilter>(grid, coeffs, buffer, latency);
    if (!window.empty())
        filter->setWindowCoeffs(window);
    return filter;
}

std::unique_ptr<FirFilter> FirFilter::buildBypass(std::size_t taps, const SamplingMetaData &grid)
{
    std::vector<float> coeffs(taps, 0.0f);
    coeffs.at(0) = 1.0f;
    return fromFirCoeffs(coeffs, grid, PhaseCharacteristic::MinimumPhase, {});
}

std::unique_ptr<FirFilter> FirFilter::fromFilter(const Filter &filter, std::size_t taps)
{
    const FastFirFactory factory(filter.samplingMetaData());
    return fromSeries(&factory, {&filter}, taps, false);
}

std::unique_ptr<FirFilter>
FirFilter::fromSeries(const std::vector<const Filter *> &filters, std::size_t taps, bool invert)
{
    const Filter *first = filters.at(0);
    if (!first)
        throw std::invalid_argument("fromSeries: filter 0 is null");
    const FastFirFactory factory(first->samplingMetaData());
    return fromSeries(&factory, filters, taps, invert);
}

std::unique_ptr<FirFilter> FirFilter::fromSeries(const FastFirFactory *factory,
                                                 const std::vector<const Filter *> &filters,
                                                 std::size_t taps,
                                                 bool invert)
{
    if (!factory)
        throw std::invalid_argument("fromSeries: no factory");
    if (filters.empty())
        throw std::out_of_range("fromSeries: no filters");
    if (taps == 0)
        throw std::invalid_argument("fromSeries: a FIR needs at least one tap");

    const arma::uword n = factory->buffer.binCount();
    arma::cx_fvec response(n, arma::fill::value(std::complex<float>(1.0f, 0.0f)));
    for (std::size_t f = 0; f < filters.size(); ++f) {
        if (!filters[f])
            throw std::invalid_argument("fromSeries: filter " + std::to_string(f) + " is null");
        const std::vector<std::complex<float>> values = filters[f]->getVector();
        for (arma::uword k = 0; k < n; ++k)
            response[k] *= values.at(k);
    }
    const arma::fvec impulse = factory->buffer.irfft(response);

    // The zero-phase impulse straddles sample 0: rotated right by half it is centred on
    // sample half.
    const arma::uword length = impulse.n_elem;
    const arma::uword half = taps / 2;
    const arma::fvec window = tukey(taps, 0.5f);
    std::vector<float> coeffs(taps);
    const float sign = invert ? -1.0f : 1.0f;
    for (arma::uword i = 0; i < taps; ++i) {
        // Past the end impulse(i) raises Armadillo's bounds error: more taps than samples.
        const arma::uword source = i < length ? (i + length - half) % length : i;
        coeffs[i] = sign * window(i) * impulse(source);
    }
    requireFinite(coeffs, "fromSeries");
    return factory->build(coeffs, int(half));
}

std::unique_ptr<FirFilter> FirFilter::fromModelCurveMinPhase(const std::vector<double> &magnitudes,
                                                             const SamplingMetaData &curveGrid,
                                                             std::size_t taps,
                                                             const SamplingMetaData &filterGrid)
{
    const int design = ++s_debugCounter;
    const arma::fvec coeffs = minimumPhaseCoeffs(arma::vec(magnitudes), curveGrid, taps, design);
    return fromFirCoeffs(toStdVector(coeffs), filterGrid, PhaseCharacteristic::MinimumPhase, {});
}

std::unique_ptr<FirFilter> FirFilter::fromAutoEq(const std::vector<float> &magnitudes,
                                                 const SamplingMetaData &measurementGrid,
                                                 const AutoEqConfig &config,
                                                 std::size_t taps,
                                                 const SamplingMetaData &filterGrid)
{
    const int design = ++s_debugCounter;

    // The measurement's bin spacing, cut or extended to half the filter's sample rate.
    const double points
        = std::round((double(magnitudes.size()) - 1.0) * filterGrid.f / measurementGrid.f) + 1.0;
    if (!(points >= 2.0 && points <= 1e9))
        throw std::invalid_argument("fromAutoEq: " + std::to_string(magnitudes.size())
                                    + " points on " + measurementGrid.toString()
                                    + " give no curve up to half of " + std::to_string(filterGrid.f)
                                    + " Hz");
    arma::vec curve(arma::uword(points), arma::fill::zeros);
    for (arma::uword i = 0; i < std::min<arma::uword>(curve.n_elem, magnitudes.size()); ++i) {
        const double value = std::abs(double(magnitudes[i]));
        curve[i] = std::isfinite(value) ? value : 0.0;
    }
    dumpStep("00-original-", design, curve);

    const auto [first, end] = bandBins(measurementGrid, 750.0, 1500.0, curve.n_elem);
    const double level = arma::mean(curve.subvec(first, end - 1));
    // Without a reference level every point would be clamped to 0 and inverted to infinity.
    if (!(level > 0.0))
        throw std::domain_error("fromAutoEq: the response has no energy between 750 and 1500 Hz");

    curve = logSmooth(curve, binSpacingHz(measurementGrid), config.logSmoothBWOctFraction);
    dumpStep("00a-smoothed-", design, curve);

    // Cuts are limited as well as boosts.
    const double maxBoost = std::exp(config.maxBoost_dB * dbToNaturalExponent);
    curve = arma::clamp(curve, level / maxBoost, level * maxBoost);
    dumpStep("01-clipped-", design, curve);

    curve = 1.0 / curve;
    dumpStep("02-inverted-", design, curve);

    const TargetResponse target(config, SamplingMetaData::standard(48000.0));
    for (arma::uword j = 0; j < curve.n_elem; ++j)
        curve[j] *= target.absValueAt(double(j) * measurementGrid.omegaStep);
    dumpStep("03-bandpassfiltered-", design, curve);

    const arma::fvec coeffs = minimumPhaseCoeffs(curve, measurementGrid, taps, design);
    return fromFirCoeffs(toStdVector(coeffs), filterGrid, PhaseCharacteristic::MinimumPhase, {});
}

} // namespace Lzk
