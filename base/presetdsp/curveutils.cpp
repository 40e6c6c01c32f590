#include "curveutils.h"

#include <base/dsp/filters/impulsemeasures.h>
#include <base/dsp/filters/spectrumutils.h>
#include <base/dsp/fir/fftbuffer.h>
#include <base/dsp/fir/phase.h>
#include <base/dsp/fir/resample.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>

#include <armadillo>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lzk {

namespace {

arma::cx_fvec toColumn(const QList<std::complex<float>> &values)
{
    arma::cx_fvec column(values.size());
    std::copy(values.cbegin(), values.cend(), column.begin());
    return column;
}

QList<std::complex<float>> toList(const arma::cx_fvec &column)
{
    return QList<std::complex<float>>(column.begin(), column.end());
}

} // namespace

double impulseCentreFromComplexCurve_ms(const SampledCurve &curve)
{
    return curveOffset_samples(toColumn(curve.first)) * 1000.0 / curve.second.f;
}

double impulseStartFromComplexCurve_ms(const SampledCurve &curve)
{
    return curveImpulseStart_samples(toColumn(curve.first), 30.0) * 1000.0 / curve.second.f;
}

std::pair<QList<float>, SamplingMetaData> impulseResponse(const SampledCurve &curve)
{
    const FftBuffer buffer(curve.first.size());
    const arma::fvec samples = buffer.irfft(toColumn(curve.first));
    return {QList<float>(samples.begin(), samples.end()), curve.second};
}

double normalizationFactor(const SampledCurve &curve)
{
    const QList<std::complex<float>> &values = curve.first;
    arma::vec magnitudes(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        magnitudes(i) = double(std::abs(values.at(i)));
    const auto [first, last] = findFreqRange(magnitudes, curve.second);
    // The sum runs up to, not including, the last usable bin.
    float sum = 0.0f;
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i < last; ++i)
        sum += float(magnitudes(i));
    if (first < 0 || last <= first || !(sum > 0.0f) || !std::isfinite(sum))
        throw std::domain_error("normalizationFactor(): the curve has no usable frequency range");
    return double(float(last - first) / sum);
}

void resampleCurve(SampledCurve &curve, const SamplingMetaData &target)
{
    const double ratio = target.omegaStep / curve.second.omegaStep;
    const double rounded = std::round(ratio);
    const bool integral
        = std::abs(ratio - rounded) * 1e12 <= std::min(std::abs(ratio), std::abs(rounded));
    const arma::cx_vec resampled
        = resample(std::vector<std::complex<float>>(curve.first.cbegin(), curve.first.cend()),
                   curve.second,
                   target,
                   !integral);
    QList<std::complex<float>> values;
    values.reserve(resampled.n_elem);
    for (const std::complex<double> &v : resampled)
        values.append(std::complex<float>(float(v.real()), float(v.imag())));
    curve.first = std::move(values);
    curve.second = SamplingMetaData(target.f, target.n, curve.second.offset_ms);
}

void removeOffset(SampledCurve &curve, double offset_s)
{
    if (!(offset_s >= 0.0))
        throw std::invalid_argument("removeOffset(): offset " + std::to_string(offset_s)
                                    + " s is not a delay that can be removed");
    const arma::uword n = curve.first.size();
    const FftBuffer buffer(n);
    arma::fvec h = buffer.irfft(toColumn(curve.first));
    const double k = std::round(offset_s * curve.second.f);
    if (k < double(n)) {
        const arma::uword shift = arma::uword(k);
        if (shift > 0) {
            const arma::uword kept = h.n_elem - shift;
            h.head(kept) = arma::fvec(h.tail(kept));
            h.tail(shift).zeros();
        }
    } else {
        h.zeros();
    }
    curve.first = toList(buffer.rfft(h));
}

std::pair<double, double> delayAndPhaseInRange(SampledCurve curve,
                                               const std::pair<double, double> &rangeHz)
{
    const SamplingMetaData &grid = curve.second;
    std::vector<std::complex<float>> values(curve.first.cbegin(), curve.first.cend());
    grid.removeOffset(values);

    arma::cx_vec spectrum(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        spectrum(i) = {values[i].real(), values[i].imag()};
    const arma::vec delays = groupDelay(spectrum, grid);

    const double binHz = grid.omegaStep / (2.0 * std::numbers::pi);
    const double last = std::min(std::floor(rangeHz.second / binHz) + 1.0, double(delays.n_elem));
    double first = std::floor(rangeHz.first / binHz);
    if (first < 1.0)
        first = 0.0;
    // NaN limits fail these comparisons too.
    if (!(last - 1.0 >= first) || !(last - 1.0 >= 0.0))
        throw std::out_of_range("delayAndPhaseInRange(): the range selects no point of the curve");
    const arma::uword begin = arma::uword(first);
    const arma::uword end = arma::uword(last);

    const double delay = -arma::mean(delays.subvec(begin, end - 1));
    arma::vec phases(end - begin);
    for (arma::uword i = begin; i < end; ++i) {
        const std::complex<float> v = values[i];
        phases(i - begin)
            = double(std::atan2(v.imag(), v.real())) + double(i) * grid.omegaStep * delay;
    }
    unwrapVec(phases, 0.0);
    return {delay, std::fmod(arma::mean(phases), 2.0 * std::numbers::pi)};
}

std::pair<double, double>
freqRangeForCrossover(const DPreset *preset, const TIAddr &lower, const TIAddr &upper)
{
    const double lowerCorner
        = preset->readValue(TIAddr{lower, "crossover-fir", "frequency", 1}).toDouble();
    const double upperCorner
        = preset->readValue(TIAddr{upper, "crossover-fir", "frequency", 0}).toDouble();
    const int order = preset->readValue(TIAddr{lower, "crossover-fir", "order", 1}).toInt();
    const double widening = std::pow(2.0, 1.0 / order);
    return {std::min(lowerCorner, upperCorner) / widening,
            std::max(lowerCorner, upperCorner) * widening};
}

QList<double> makeLogSpacedVector(int count, double first, double last)
{
    QList<double> values;
    if (count <= 0)
        return values;
    if (count == 1)
        return {first};
    values.reserve(count);
    const double step = std::log(last / first) / double(count - 1);
    for (int i = 0; i < count; ++i)
        values.append(first * std::exp(double(i) * step));
    return values;
}

} // namespace Lzk
