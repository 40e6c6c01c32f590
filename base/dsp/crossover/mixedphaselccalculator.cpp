#include "mixedphaselccalculator.h"

#include <base/dsp/filters/filter.h>

#include <cmath>
#include <numbers>

namespace Lzk {

MixedPhaseLCCalculator::MixedPhaseLCCalculator(const arma::cx_vec &response,
                                               const SamplingMetaData &grid)
    : m_magnitude(response.n_elem)
    , m_phase(response.n_elem)
    , m_grid(grid)
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    long long turns = 0;
    for (arma::uword k = 0; k < response.n_elem; ++k) {
        const std::complex<double> h = response(k);
        m_magnitude(k) = std::abs(h);
        const double raw = std::atan2(h.imag(), h.real());
        if (k == 0) {
            m_phase(k) = raw;
            continue;
        }
        // A NaN step compares false both ways, so one bad bin does not shift the rest.
        const double step = twoPi * double(turns) + raw - m_phase(k - 1);
        if (step > std::numbers::pi)
            --turns;
        else if (step < -std::numbers::pi)
            ++turns;
        m_phase(k) = raw + twoPi * double(turns);
    }
}

arma::cx_vec MixedPhaseLCCalculator::lcpmFilterForParams(const LcpmParams &params,
                                                         const LcpmWeights &weights) const
{
    const double a = params.transitionStart;
    const double b = params.transitionEnd;
    const double w0 = weights.lowWeight;
    const double w1 = weights.highWeight;
    // The straight line through (a, w0) and (b, w1); an empty band makes the weight jump at a.
    double slope = 0.0;
    double intercept = w0;
    if (b - a > 0.0) {
        slope = (w1 - w0) / (b - a);
        intercept = (b * w0 - w1 * a) / (b - a);
    }

    arma::cx_vec result(m_magnitude.n_elem);
    for (arma::uword k = 0; k < m_magnitude.n_elem; ++k) {
        const double omega = double(k) * m_grid.omegaStep;
        double weight = w1;
        if (omega < a)
            weight = w0;
        else if (omega < b)
            weight = slope * omega + intercept;
        const double theta = weight * m_phase(k) - omega * params.delay + params.phaseOffset;
        result(k) = polarChecked(m_magnitude(k), theta);
    }
    return result;
}

} // namespace Lzk
