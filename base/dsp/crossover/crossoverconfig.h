#pragma once

#include <base/dsp/filters/dspenums.h>
#include <base/dsp/fir/firfilter.h>

#include <armadillo>

namespace Lzk {

// The settings of a crossover FIR design, as a preset's crossover-fir item holds them.
struct CrossoverConfig
{
    // Smoothing index of the measurement: 3 averages each bin over +-1/3 octave.
    double smoothingOctFraction = 3.0;
    // Seconds; at or below 0 the design is minimum phase.
    double targetDelay = -1.0;
    // dB SPL (re 20 uPa) of the equalised response.
    double targetSpl = 0.0;
    int taps = 1024;
    EqualizeMeasurement equalizeMeasurement = EqualizeMeasurement::FrAndPhase;
    // The lowest way: its measured low-frequency roll-off is not equalised.
    bool lowPassOnly = false;
    bool irWindowing = true;
    // The manual impulse-response window; empty unless one was set.
    arma::fvec irWindow;
    bool useOptimizer = false;

    friend bool operator==(const CrossoverConfig &a, const CrossoverConfig &b);
};

// The impulse-response window of a crossover design.
struct FirFilter::WindowBuilder
{
    bool windowing = true;
    arma::fvec customWindow;
    int taps = 1024;
    // The sample at which the designed impulse is expected.
    double peakSample = 0.0;

    static WindowBuilder fromCrossoverConfig(const CrossoverConfig &config, double peakSample);

    // Ones without windowing, else the custom window, else an asymmetric Tukey window whose
    // tapers grow with the distance of each end from the peak. Throws std::invalid_argument
    // for fewer than one tap.
    arma::fvec compute() const;
};

} // namespace Lzk
