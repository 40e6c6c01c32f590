#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <QList>

#include <complex>
#include <utility>

namespace Lzk {

class DPreset;
class TIAddr;

// A regularly sampled response: value i lies at angular frequency i * omegaStep.
using SampledCurve = std::pair<QList<std::complex<float>>, SamplingMetaData>;

// Energy centre of the curve's impulse response, ms.
double impulseCentreFromComplexCurve_ms(const SampledCurve &curve);
// First sample of the impulse response within 30 dB of its peak energy, ms. Throws
// std::logic_error for a curve of one point.
double impulseStartFromComplexCurve_ms(const SampledCurve &curve);
// The 2n - 2 samples of the inverse transform (scaled by 1/N) with the curve's grid.
std::pair<QList<float>, SamplingMetaData> impulseResponse(const SampledCurve &curve);

// The reciprocal of the mean magnitude over the curve's usable frequency range. Throws
// std::domain_error when the curve has no usable range (all zeros, for example), where the
// quotient would be NaN.
double normalizationFactor(const SampledCurve &curve);

// Puts the curve onto the target grid: an integer ratio of the bin steps picks source
// points, any other ratio interpolates. The curve keeps its time offset.
void resampleCurve(SampledCurve &curve, const SamplingMetaData &target);

// Removes a delay by shifting the impulse response towards the start; the samples shifted
// out are lost and zeros come in at the end. Throws std::invalid_argument for a negative or
// NaN offset.
void removeOffset(SampledCurve &curve, double offset_s);

// Mean delay (s) and remaining mean phase (rad, within (-2π, 2π)) of the curve between the
// two frequencies (Hz). Throws std::out_of_range when the range holds no point of the curve.
std::pair<double, double> delayAndPhaseInRange(SampledCurve curve,
                                               const std::pair<double, double> &rangeHz);

// The band around the crossover between the channels at lower and upper, from their
// crossover-fir corner frequencies widened by 2^(1/order) either side (Hz). Throws the preset
// tree's errors for a missing item.
std::pair<double, double>
freqRangeForCrossover(const DPreset *preset, const TIAddr &lower, const TIAddr &upper);

// count values from first to last, evenly spaced on a logarithmic axis; {first} for a count
// of 1, empty for less.
QList<double> makeLogSpacedVector(int count, double first, double last);

} // namespace Lzk
