#pragma once

#include <QList>

namespace Lzk {
class Filter;
} // namespace Lzk

namespace Zkq {

// The fixed frequency grid of the dashboard's EQ chart: 100 points, log-spaced from 20 Hz
// to 20 kHz.
constexpr int eqCurvePoints = 100;
const QList<double> &eqFrequencyGridHz();

// Magnitude of the filter's response at the frequency, in dB. A zero response is floored at
// the smallest normal double (about -3076.5 dB), so the chart never meets minus infinity.
double magnitudeDb(const Lzk::Filter &filter, double frequencyHz);

} // namespace Zkq
