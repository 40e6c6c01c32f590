#include "spectrumutils.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <type_traits>

namespace Lzk {

namespace {

template <typename T> struct IsComplex : std::false_type
{};
template <typename T> struct IsComplex<std::complex<T>> : std::true_type
{};

} // namespace

template <typename ColT>
ColT logSmooth(const ColT &values, double binSpacingHz, double smoothingIndex)
{
    using Elem = typename ColT::elem_type;
    const arma::uword n = values.n_elem;
    ColT smoothed(n);
    if (n == 0)
        return smoothed;

    const double factor = std::pow(2.0, 1.0 / smoothingIndex);
    const ColT runningSum = arma::cumsum(values);
    const auto lastBin = double(n - 1);
    for (arma::uword i = 0; i < n; ++i) {
        const double frequencyHz = double(i) * binSpacingHz;
        const double lo = std::round(frequencyHz / factor / binSpacingHz);
        const double hi = std::min(lastBin, std::round(frequencyHz * factor / binSpacingHz));
        const auto loBin = arma::uword(lo);
        const auto hiBin = arma::uword(hi);
        const Elem below = loBin == 0 ? Elem(0) : runningSum(loBin - 1);
        smoothed(i) = (runningSum(hiBin) - below) / Elem(hiBin - loBin + 1);
    }
    return smoothed;
}

template arma::vec logSmooth(const arma::vec &, double, double);
template arma::fvec logSmooth(const arma::fvec &, double, double);

std::pair<std::int64_t, std::int64_t> findFreqRange(const arma::vec &magnitudes,
                                                    const SamplingMetaData &sampling)
{
    if (magnitudes.is_empty())
        return {-1, -1};
    const arma::vec smoothed
        = logSmooth(magnitudes, sampling.omegaStep / (2.0 * std::numbers::pi), 6.0);
    // One tenth of the maximum: -20 dB for magnitudes.
    const double threshold = smoothed.max() * (1.0 - 0.9);
    const arma::uvec above = arma::find(smoothed > threshold);
    if (above.is_empty())
        return {-1, -1};
    return {std::int64_t(above.front()), std::int64_t(above.back())};
}

arma::vec dBAmpl(const arma::vec &magnitudes)
{
    arma::vec levels(magnitudes.n_elem);
    for (arma::uword i = 0; i < magnitudes.n_elem; ++i) {
        const double m = magnitudes(i);
        levels(i) = std::isnan(m) ? m : 20.0 * std::log10(std::max(m, 1e-4));
    }
    return levels;
}

template <typename ColT> ColT completeFrequencyVector(const ColT &oneSided)
{
    const arma::uword n = oneSided.n_elem;
    if (n == 0)
        throw std::length_error("completeFrequencyVector(): a spectrum needs at least one bin");
    const arma::uword total = 2 * n - 2;
    ColT full(total);
    for (arma::uword i = 0; i + 1 < n; ++i)
        full(i) = oneSided(i);
    for (arma::uword i = n - 1; i < total; ++i) {
        if constexpr (IsComplex<typename ColT::elem_type>::value)
            full(i) = std::conj(oneSided(total - i));
        else
            full(i) = oneSided(total - i);
    }
    return full;
}

template arma::vec completeFrequencyVector(const arma::vec &);
template arma::cx_vec completeFrequencyVector(const arma::cx_vec &);
template arma::cx_fvec completeFrequencyVector(const arma::cx_fvec &);

} // namespace Lzk
