#pragma once

#include <base/dsp/filters/biquadfilter.h>
#include <base/dsp/filters/samplingmetadata.h>

#include <armadillo>

#include <utility>
#include <vector>

namespace Lzk {

// What an automatic EQ aims at and how it treats the response it corrects. The field names are
// also the keys of the designer's auto-EQ files.
struct AutoEqConfig
{
    int lowCutOffFilterChar = 2;  // Characteristic of the target's high pass; 2 is Butterworth
    double lowCutOffFreq = 100.0; // Hz
    int lowCutOffOrder = 4;
    int highCutOffFilterChar = 2;    // Characteristic of the target's low pass
    double highCutOffFreq = 20000.0; // Hz
    int highCutOffOrder = 4;
    double slopeDbOctave = 0.0;          // tilt of the target, 0 dB at 1 kHz
    double logSmoothBWOctFraction = 3.0; // 3 smooths over +-1/3 octave
    double maxBoost_dB = 20.0;
    int nTaps = 1024;                                  // of a FIR made from this configuration
    std::vector<std::pair<BiquadParam, bool>> biquads; // (section, active)

    // The EQ magnitude that brings the smoothed response, normalised to its mean level between
    // 750 and 1500 Hz, onto the target response, with boosts capped at maxBoost_dB. The result
    // has the input's point spacing up to half of outputSampleRate. Throws std::out_of_range
    // when that reference band is empty or does not lie inside the result.
    arma::Col<double> computeModelCurve(const std::vector<float> &magnitudes,
                                        const SamplingMetaData &meta,
                                        double outputSampleRate) const;

    friend bool operator==(const AutoEqConfig &, const AutoEqConfig &) = default;
};

// The magnitudes divided by their mean absolute value between 750 and 1500 Hz (signs kept).
// Throws std::out_of_range when that band is empty or does not lie inside the input.
std::vector<double> normalized(const std::vector<float> &magnitudes, const SamplingMetaData &meta);

} // namespace Lzk
