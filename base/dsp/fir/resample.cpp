#include "resample.h"

#include <base/dsp/filters/samplingmetadata.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

bool isNonZero(std::complex<float> v)
{
    // A NaN part counts as non-zero.
    return !(v.real() == 0.0f && v.imag() == 0.0f);
}

std::complex<double>
interpolateLogPolar(std::complex<float> left, std::complex<float> right, double t)
{
    constexpr float pi = std::numbers::pi_v<float>;
    const float leftLog = std::log(std::abs(left));
    const float rightLog = std::log(std::abs(right));
    const float leftArg = std::atan2(left.imag(), left.real());
    float rightArg = std::atan2(right.imag(), right.real());
    if (rightArg - leftArg > pi)
        rightArg -= 2.0f * pi;
    else if (rightArg - leftArg < -pi)
        rightArg += 2.0f * pi;
    const double logMagnitude = (1.0 - t) * leftLog + t * rightLog;
    const double angle = (1.0 - t) * leftArg + t * rightArg;
    return std::exp(logMagnitude) * std::complex<double>(std::cos(angle), std::sin(angle));
}

} // namespace

arma::cx_vec resample(std::vector<std::complex<float>> values,
                      const SamplingMetaData &source,
                      const SamplingMetaData &destination,
                      bool interpolate)
{
    const double ratio = destination.omegaStep / source.omegaStep;
    if (!(std::isfinite(ratio) && ratio > 0.0))
        throw std::invalid_argument("resample: bin step ratio " + std::to_string(ratio)
                                    + " is not finite and positive");

    arma::cx_vec result(destination.n, arma::fill::zeros);
    const double end = double(values.size()) - 0.5;

    if (!interpolate) {
        for (arma::uword i = 0; i < result.n_elem; ++i) {
            const double x = double(i) * ratio;
            if (x >= end)
                break;
            const std::complex<float> v = values[std::size_t(std::round(x))];
            result[i] = {v.real(), v.imag()};
        }
        return result;
    }

    source.removeOffset(values);
    for (arma::uword i = 0; i < result.n_elem; ++i) {
        const double x = double(i) * ratio;
        if (x >= end)
            break;
        const std::size_t k = std::size_t(x);
        const double t = x - double(k);
        const std::complex<float> left = values[k];
        const std::complex<float> right = k + 1 < values.size() ? values[k + 1] : left;
        if (isNonZero(left) && isNonZero(right)) {
            result[i] = interpolateLogPolar(left, right, t);
        } else {
            const std::complex<float> v = t < 0.5 ? left : right;
            result[i] = {v.real(), v.imag()};
        }
    }

    const double angleStep = -destination.omegaStep * source.offset_ms / 1000.0;
    if (angleStep != 0.0) {
        for (arma::uword i = 0; i < result.n_elem; ++i) {
            const double angle = double(i) * angleStep;
            result[i] *= std::complex<double>(std::cos(angle), std::sin(angle));
        }
    }
    return result;
}

} // namespace Lzk
