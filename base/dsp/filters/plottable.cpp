#include "plottable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Lzk {

namespace {

// (20 uPa)^2, the reference of dB SPL for squared pressures.
constexpr double spl0Squared = 4.0000000000000007e-10;
constexpr double degree = 0.017453292519943295;

template <typename T>
std::pair<double, double> levelAndPhase(const std::complex<T> &value, bool soundPressure)
{
    const double re = value.real();
    const double im = value.imag();
    double p2 = std::isinf(re) || std::isinf(im) ? std::numeric_limits<double>::infinity()
                                                 : re * re + im * im;
    if (soundPressure)
        p2 /= spl0Squared;
    // Silence and NaN both land on the floor rather than -inf or NaN, which the plots cannot scale.
    constexpr double floor = std::numeric_limits<double>::min();
    const double level = 10.0 * std::log10(std::isnan(p2) ? floor : std::max(p2, floor));
    return {level, std::atan2(im, re) / degree};
}

void checkCount(qsizetype values, qsizetype points)
{
    if (values > points)
        throw std::invalid_argument("curve for plotting has " + std::to_string(values)
                                    + " values but only " + std::to_string(points)
                                    + " frequencies");
}

Plottable prepareIrregular(const std::pair<QList<std::complex<double>>, QList<double>> &curve,
                           bool soundPressure)
{
    const auto &[values, freqs] = curve;
    checkCount(values.size(), freqs.size());
    Plottable result;
    result.freqs = freqs;
    result.ampls = QList<double>(freqs.size(), 0.0);
    result.phases = QList<double>(freqs.size(), 0.0);
    for (qsizetype i = 0; i < values.size(); ++i)
        std::tie(result.ampls[i], result.phases[i]) = levelAndPhase(values[i], soundPressure);
    return result;
}

} // namespace

Plottable
prepareComplexCurveForPlotting(const std::pair<QList<std::complex<float>>, SamplingMetaData> &curve)
{
    const auto &[values, grid] = curve;
    const auto points = qsizetype(grid.n);
    checkCount(values.size(), points);

    Plottable result;
    result.freqs.resize(points);
    result.ampls = QList<double>(points, 0.0);
    result.phases = QList<double>(points, 0.0);
    for (qsizetype i = 0; i < points; ++i)
        result.freqs[i] = double(i) * grid.omegaStep * 0.5 / std::numbers::pi;
    for (qsizetype i = 0; i < values.size(); ++i)
        std::tie(result.ampls[i], result.phases[i]) = levelAndPhase(values[i], true);

    if (grid.offset_ms != 0.0) {
        const auto correct = subtractTemporalOffset(grid.offset_ms);
        for (qsizetype i = 0; i < points; ++i)
            result.phases[i] = correct(result.freqs[i], result.phases[i]);
    }
    if (result.freqs.size() > 1)
        result.freqs[0] = result.freqs[1] / 100.0;
    return result;
}

Plottable
prepareIrregularCurveForPlotting(const std::pair<QList<std::complex<double>>, QList<double>> &curve)
{
    return prepareIrregular(curve, true);
}

Plottable
splitEqCurveForPlotting(const std::pair<QList<std::complex<double>>, QList<double>> &curve)
{
    return prepareIrregular(curve, false);
}

std::function<double(double, double)> subtractTemporalOffset(double offsetMs)
{
    return [offsetMs](double frequencyHz, double phaseDeg) {
        // 360 * f * offset / 1000 degrees of lead.
        double shifted = std::fmod(phaseDeg + 0.36 * offsetMs * frequencyHz + 180.0, 360.0);
        if (shifted < 0.0)
            shifted += 360.0;
        // A tiny negative remainder plus 360 rounds to 360 itself.
        if (shifted >= 360.0)
            shifted = 0.0;
        return shifted - 180.0;
    };
}

std::pair<QList<double>, QList<double>> Plottable::groupDelay() const
{
    std::pair<QList<double>, QList<double>> result;
    const qsizetype m = std::min({freqs.size(), phases.size()});
    if (m < 2)
        return result;
    auto &[delaysMs, midFreqs] = result;
    delaysMs.reserve(m - 1);
    midFreqs.reserve(m - 1);
    for (qsizetype i = 0; i + 1 < m; ++i) {
        double step = phases[i + 1] - phases[i];
        if (step > 90.0)
            step -= 360.0;
        else if (step < -270.0)
            step += 360.0;
        delaysMs.append(-1000.0 * step / ((freqs[i + 1] - freqs[i]) * 360.0));
        midFreqs.append((freqs[i] + freqs[i + 1]) / 2.0);
    }
    return result;
}

} // namespace Lzk
