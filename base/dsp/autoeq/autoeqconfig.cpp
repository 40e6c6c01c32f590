#include "autoeqconfig.h"

#include "targetresponse.h"

#include <base/dsp/filters/spectrumutils.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

// ln(10) / 20: dB to the exponent of e.
constexpr double dbToNaturalExponent = 0.1151292546497023;

struct ReferenceBand
{
    std::size_t first = 0; // included
    std::size_t end = 0;   // excluded
};

// Points i0 <= i < i1 around 750 .. 1500 Hz. A band that is empty or reaches past the curve
// would make the reference level a division by zero or a read outside it.
ReferenceBand referenceBand(const SamplingMetaData &meta, std::size_t points)
{
    const double binSpacingHz = meta.omegaStep / (2.0 * std::numbers::pi);
    const double first = std::trunc(750.0 / binSpacingHz);
    const double end = std::trunc(1500.0 / binSpacingHz);
    if (!(first >= 0.0) || !(first < end) || !(end <= double(points)))
        throw std::out_of_range("Reference band 750-1500 Hz of " + meta.toString()
                                + " is empty or outside " + std::to_string(points) + " points");
    return {std::size_t(first), std::size_t(end)};
}

template <typename Values> double referenceLevel(const Values &values, const ReferenceBand &band)
{
    double sum = 0.0;
    for (std::size_t i = band.first; i < band.end; ++i)
        sum += std::abs(double(values[i]));
    return sum / double(band.end - band.first);
}

} // namespace

arma::Col<double> AutoEqConfig::computeModelCurve(const std::vector<float> &magnitudes,
                                                  const SamplingMetaData &meta,
                                                  double outputSampleRate) const
{
    // The input's spacing, cut or extended to half of the output sample rate.
    const double points
        = std::round(outputSampleRate / meta.f * (double(magnitudes.size()) - 1.0)) + 1.0;
    // Clamped only to keep the conversion defined; Armadillo refuses such a size itself.
    const std::size_t m
        = std::isfinite(points) && points >= 1.0 ? std::size_t(std::min(points, 1e18)) : 0;
    const ReferenceBand band = referenceBand(meta, m);

    arma::Col<double> curve(m, arma::fill::zeros);
    for (std::size_t i = 0; i < std::min(m, magnitudes.size()); ++i) {
        const double value = std::abs(double(magnitudes[i]));
        curve(i) = std::isfinite(value) ? value : 0.0;
    }

    const double level = referenceLevel(curve, band);
    const double binSpacingHz = meta.omegaStep / (2.0 * std::numbers::pi);
    arma::Col<double> model = logSmooth(curve, binSpacingHz, logSmoothBWOctFraction);

    const TargetResponse target(*this, SamplingMetaData::standard(48000.0));
    const double maxBoost = std::exp(maxBoost_dB * dbToNaturalExponent);
    for (arma::uword i = 0; i < model.n_elem; ++i) {
        double value = level / model(i) * target.absValueAt(double(i) * meta.omegaStep);
        // Only boosts are capped; L / 0 (infinite or NaN) gets the full boost.
        if (std::isnan(value) || value > maxBoost)
            value = maxBoost;
        model(i) = value;
    }
    return model;
}

std::vector<double> normalized(const std::vector<float> &magnitudes, const SamplingMetaData &meta)
{
    const ReferenceBand band = referenceBand(meta, magnitudes.size());
    const double level = referenceLevel(magnitudes, band);
    std::vector<double> result(magnitudes.size());
    for (std::size_t i = 0; i < magnitudes.size(); ++i)
        result[i] = double(magnitudes[i]) / level;
    return result;
}

} // namespace Lzk
