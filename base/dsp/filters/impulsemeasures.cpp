#include "impulsemeasures.h"

#include "spectrumutils.h"

#include <cmath>

namespace Lzk {

namespace {

template <typename ColT>
arma::Col<typename ColT::pod_type> impulseEnergy(const ColT &oneSidedSpectrum)
{
    const ColT full = completeFrequencyVector(oneSidedSpectrum);
    const ColT impulse = arma::ifft(full);
    return arma::square(arma::real(impulse));
}

} // namespace

template <typename ColT> double centreOfDistribution(const ColT &values)
{
    using Elem = typename ColT::elem_type;
    const arma::uword n = values.n_elem;
    const ColT indices = arma::linspace<ColT>(Elem(0), Elem(double(n) - 1.0), n);
    const Elem weighted = arma::accu(indices % values);
    const Elem total = arma::accu(values);
    return double(weighted / total);
}

template double centreOfDistribution(const arma::vec &);
template double centreOfDistribution(const arma::fvec &);

template <typename ColT> int startOfDistribution(const ColT &values, double thresholdDb)
{
    using Elem = typename ColT::elem_type;
    const Elem peak = values.max();
    // ln(10)/20: exp(-2 * D * c) = 10^(-D/10).
    const Elem threshold = Elem(peak * std::exp(-2.0 * thresholdDb * 0.1151292546497023));
    for (arma::uword i = 0; i < values.n_elem; ++i) {
        if (values(i) > threshold)
            return int(i);
    }
    return int(values.n_elem);
}

template int startOfDistribution(const arma::vec &, double);
template int startOfDistribution(const arma::fvec &, double);

template <typename ColT> double curveOffset_samples(const ColT &oneSidedSpectrum)
{
    return centreOfDistribution(impulseEnergy(oneSidedSpectrum));
}

template double curveOffset_samples(const arma::cx_vec &);
template double curveOffset_samples(const arma::cx_fvec &);

template <typename ColT>
double curveImpulseStart_samples(const ColT &oneSidedSpectrum, double thresholdDb)
{
    return double(startOfDistribution(impulseEnergy(oneSidedSpectrum), thresholdDb));
}

template double curveImpulseStart_samples(const arma::cx_vec &, double);
template double curveImpulseStart_samples(const arma::cx_fvec &, double);

} // namespace Lzk
