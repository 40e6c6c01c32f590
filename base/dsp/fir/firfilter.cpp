#include "firfilter.h"

#include "fftbuffer.h"

#include <base/core/logging.h>
#include <base/dsp/filters/impulsemeasures.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

std::atomic<bool> FirFilter::s_debug{false};

namespace {

void warnOutOfRange(double omega)
{
    qCWarning(lcDsp).nospace() << "WARNING: requested filter frequency " << omega
                               << " out of range.";
}

bool isZero(std::complex<float> v)
{
    return v.real() == 0.0f && v.imag() == 0.0f;
}

} // namespace

FirFilter::FirFilter(const SamplingMetaData &grid,
                     std::vector<float> coeffs,
                     const FftBuffer &buffer,
                     int latencySamples)
    : Filter(grid)
    , m_firCoeffs(std::move(coeffs))
    , m_latency(latencySamples)
{
    computeAmplitudesFromCoeffs(buffer);
}

void FirFilter::computeAmplitudesFromCoeffs(const FftBuffer &buffer)
{
    if (buffer.binCount() != m_grid.n)
        throw std::invalid_argument("FirFilter: FFT buffer of " + std::to_string(buffer.binCount())
                                    + " bins for a grid of " + std::to_string(m_grid.n)
                                    + " points");
    // Coefficients beyond the transform length are left out.
    m_response.resize(buffer.binCount());
    buffer.rfftPadded(m_firCoeffs, m_response);
}

std::complex<double> FirFilter::valueAt(double omega) const
{
    // Checked as a double, so NaN and huge values never become an index.
    const double k = std::round(omega / m_grid.omegaStep);
    if (!(k >= 0.0 && k < double(m_response.size()))) {
        warnOutOfRange(omega);
        return {};
    }
    const std::complex<float> v = m_response[std::size_t(k)];
    return {v.real(), v.imag()};
}

std::complex<double> FirFilter::valueAtInterpolate(double omega) const
{
    const double b = omega / m_grid.omegaStep;
    if (!(b >= 0.0 && b < double(m_response.size()))) {
        warnOutOfRange(omega);
        return {};
    }
    const std::size_t k = std::size_t(b);
    const double t = b - double(k);
    const std::complex<float> left = m_response[k];
    const std::complex<float> right = k + 1 < m_response.size() ? m_response[k + 1] : left;

    // Logarithms of zero have no phase to follow: take the nearer bin.
    if (isZero(left) || isZero(right)) {
        const std::complex<float> v = t < 0.5 ? left : right;
        return {v.real(), v.imag()};
    }

    constexpr float pi = std::numbers::pi_v<float>;
    const float a = std::log(std::abs(left));
    const float phi = std::arg(left);
    const float c = std::log(std::abs(right));
    float psi = std::arg(right);
    if (psi - phi > pi)
        psi -= 2.0f * pi;
    else if (psi - phi < -pi)
        psi += 2.0f * pi;
    const float tf = float(t);
    const float m = a * (1.0f - tf) + c * tf;
    const float theta = phi * (1.0f - tf) + psi * tf;
    const float magnitude = std::exp(m);
    return {magnitude * std::cos(theta), magnitude * std::sin(theta)};
}

double FirFilter::delayIntroduced() const
{
    return double(m_latency) / m_grid.f;
}

double FirFilter::estimateDelay_smp() const
{
    const arma::fvec coeffs(m_firCoeffs);
    return centreOfDistribution(arma::fvec(arma::square(coeffs)));
}

float FirFilter::passbandGain() const
{
    float best = 0.0f;
    for (std::size_t i = 0; i < m_response.size(); ++i) {
        const float magnitude = std::abs(m_response[i]);
        if (i == 0 || magnitude > best)
            best = magnitude;
    }
    return best;
}

} // namespace Lzk
