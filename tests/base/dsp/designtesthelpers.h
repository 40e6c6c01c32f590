#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <cmath>
#include <complex>
#include <numbers>

// Shared by the FIR and crossover design tests.
namespace Lzk::DesignTest {

inline const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);

inline double omegaOf(double frequencyHz)
{
    return 2.0 * std::numbers::pi * frequencyHz;
}

inline double levelDb(std::complex<double> value)
{
    return 20.0 * std::log10(std::abs(value));
}

} // namespace Lzk::DesignTest
