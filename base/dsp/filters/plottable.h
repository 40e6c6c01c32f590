#pragma once

#include "samplingmetadata.h"

#include <QList>

#include <complex>
#include <functional>
#include <utility>

namespace Lzk {

// A response as the plots show it: level and phase over frequency, three lists of one length.
struct Plottable
{
    QList<double> freqs;  // Hz, ascending
    QList<double> ampls;  // dB
    QList<double> phases; // degrees

    // Group delays in ms and the midpoint frequencies in Hz they belong to; a phase step
    // outside [-270, 90] degrees is taken as wrapped.
    std::pair<QList<double>, QList<double>> groupDelay() const;
};

// Levels in dB SPL of a pressure curve on a regular grid; the grid's time offset is taken
// out of the phase, and the 0 Hz point moves to a hundredth of the first step so that a
// logarithmic axis can draw it. Throws std::invalid_argument for more values than grid points.
Plottable prepareComplexCurveForPlotting(
    const std::pair<QList<std::complex<float>>, SamplingMetaData> &curve);

// Levels in dB SPL of a pressure curve given at its own frequencies (Hz).
Plottable prepareIrregularCurveForPlotting(
    const std::pair<QList<std::complex<double>>, QList<double>> &curve);

// Levels in dB re 1 of a gain curve (filter or EQ) given at its own frequencies (Hz).
Plottable
splitEqCurveForPlotting(const std::pair<QList<std::complex<double>>, QList<double>> &curve);

// Maps (frequency in Hz, phase in degrees) to the phase without the lead of offsetMs,
// wrapped into [-180, 180).
std::function<double(double, double)> subtractTemporalOffset(double offsetMs);

} // namespace Lzk
