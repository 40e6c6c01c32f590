#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <armadillo>

namespace Lzk {

struct LcpmParams
{
    double transitionStart = 0.0; // rad/s, where the phase weight starts to change
    double transitionEnd = 0.0;   // rad/s, where it reaches the high weight
    double phaseOffset = 0.0;     // rad, added at every bin
    double delay = 0.0;           // seconds

    friend bool operator==(const LcpmParams &, const LcpmParams &) = default;
};

struct LcpmWeights
{
    double lowWeight = 0.0;  // phase weight up to transitionStart
    double highWeight = 0.0; // phase weight from transitionEnd on

    friend bool operator==(const LcpmWeights &, const LcpmWeights &) = default;
};

// Keeps the magnitude of a response and re-weights its unwrapped phase, so that it can be
// linear-phase in one band and minimum- or mixed-phase in another. Read-only after construction,
// so the optimiser may query it from several threads.
class MixedPhaseLCCalculator final
{
public:
    MixedPhaseLCCalculator(const arma::cx_vec &response, const SamplingMetaData &grid);

    // One value per bin: magnitude with phase weight(omega) * phase - omega * delay + phaseOffset.
    arma::cx_vec lcpmFilterForParams(const LcpmParams &params, const LcpmWeights &weights) const;

    const arma::vec &magnitude() const { return m_magnitude; }
    const arma::vec &phase() const { return m_phase; }
    const SamplingMetaData &grid() const { return m_grid; }

private:
    arma::vec m_magnitude;
    arma::vec m_phase; // unwrapped, radians
    SamplingMetaData m_grid;
};

} // namespace Lzk
