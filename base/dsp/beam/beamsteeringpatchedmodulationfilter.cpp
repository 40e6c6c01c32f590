#include "beamsteeringpatchedmodulationfilter.h"

#include <boost/math/interpolators/barycentric_rational.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

constexpr double anchorFrequencyHz = 10.0;

double logOmgOf(double frequencyHz)
{
    return std::log(2.0 * std::numbers::pi * frequencyHz);
}

// First node above x, so that equal keys keep their order of insertion.
arma::uword upperIndex(const arma::vec &nodes, double x)
{
    const double *begin = nodes.memptr();
    return arma::uword(std::upper_bound(begin, begin + nodes.n_elem, x) - begin);
}

void insertAt(arma::vec &column, arma::uword index, double value)
{
    column.insert_rows(index, arma::vec{value});
}

int signOf(double v)
{
    return (v > 0.0) - (v < 0.0);
}

// Steffen's slope at a node between two secants; opposite signs or a flat side give 0.
double steffenSlope(double deltaLeft, double hLeft, double deltaRight, double hRight)
{
    const int signSum = signOf(deltaLeft) + signOf(deltaRight);
    if (signSum == 0)
        return 0.0;
    const double p = (deltaLeft * hRight + deltaRight * hLeft) / (hLeft + hRight);
    return signSum
           * std::fmin(std::fmin(std::abs(deltaLeft), std::abs(deltaRight)), 0.5 * std::abs(p));
}

double monotoneCubic(const arma::vec &xs, const arma::vec &ys, double x)
{
    const arma::uword k = upperIndex(xs, x);
    if (k == 0)
        return ys(0);
    if (k >= xs.n_elem)
        return ys(xs.n_elem - 1); // throws for no nodes at all
    const arma::uword last = xs.n_elem - 1;

    // Beyond an end a phantom node one unit away repeats the end value: the secant there is 0.
    const double hMid = xs(k) - xs(k - 1);
    const double deltaMid = (ys(k) - ys(k - 1)) / hMid;
    const double hLeft = k >= 2 ? xs(k - 1) - xs(k - 2) : 1.0;
    const double deltaLeft = k >= 2 ? (ys(k - 1) - ys(k - 2)) / hLeft : 0.0;
    const double hRight = k < last ? xs(k + 1) - xs(k) : 1.0;
    const double deltaRight = k < last ? (ys(k + 1) - ys(k)) / hRight : 0.0;

    const double s1 = steffenSlope(deltaLeft, hLeft, deltaMid, hMid);
    const double s2 = steffenSlope(deltaMid, hMid, deltaRight, hRight);
    const double t = x - xs(k - 1);
    return ys(k - 1) + s1 * t + ((3.0 * deltaMid - 2.0 * s1 - s2) / hMid) * t * t
           + ((s1 + s2 - 2.0 * deltaMid) / (hMid * hMid)) * t * t * t;
}

double endValueFor(const arma::vec &xs, const arma::vec &ys, double x)
{
    return x < xs(0) ? ys(0) : ys(ys.n_elem - 1);
}

double linear(const arma::vec &xs, const arma::vec &ys, double x)
{
    arma::vec result;
    arma::interp1(xs, ys, arma::vec{x}, result, "linear", std::numeric_limits<double>::quiet_NaN());
    const double y = result(0);
    return std::isnan(y) ? endValueFor(xs, ys, x) : y;
}

double barycentricRational(const arma::vec &xs, const arma::vec &ys, double x)
{
    // The library reads as many values as there are nodes.
    if (ys.n_elem != xs.n_elem)
        throw std::logic_error("barycentric interpolation: " + std::to_string(ys.n_elem)
                               + " values for " + std::to_string(xs.n_elem) + " nodes");
    const boost::math::barycentric_rational<double> interpolant(
        xs.begin(), xs.end(), ys.begin(), 3);
    const double y = interpolant(x);
    return std::isnan(y) ? endValueFor(xs, ys, x) : y;
}

} // namespace

BeamsteeringPatchedModulationFilter::BeamsteeringPatchedModulationFilter(
    Interpolation itpStrategy, const SamplingMetaData &grid)
    : Filter(grid)
    , itpStrategy(itpStrategy)
{}

arma::uword BeamsteeringPatchedModulationFilter::insertionIndex(double logOmg) const
{
    return upperIndex(m_logOmgs, logOmg);
}

void BeamsteeringPatchedModulationFilter::addGainDelayPhaseForFreq(double frequencyHz,
                                                                   double gain,
                                                                   double delay,
                                                                   double phi0)
{
    const double key = logOmgOf(frequencyHz);
    const arma::uword index = insertionIndex(key);
    insertAt(m_logOmgs, index, key);
    insertAt(m_gains, index, gain);
    insertAt(m_delays, index, delay);
    insertAt(m_phi0s, index, phi0);
}

void BeamsteeringPatchedModulationFilter::addGaussDelayPhaseForFreq(
    double frequencyHz, const ProfileDelayPhaseParameterSet &set)
{
    const double key = logOmgOf(frequencyHz);
    const arma::uword index = insertionIndex(key);
    // Profile columns first: the four always change together, so when they are out of step
    // with logOmgs the first insertion throws before anything changed.
    insertAt(m_sharpness1s, index, set.sharpness1);
    insertAt(m_centre1s, index, set.centre1);
    insertAt(m_sharpness2s, index, set.sharpness2);
    insertAt(m_centre2s, index, set.centre2);
    insertAt(m_logOmgs, index, key);
    insertAt(m_gains, index, set.gain);
    insertAt(m_delays, index, set.delay);
    insertAt(m_phi0s, index, set.phi0);
}

void BeamsteeringPatchedModulationFilter::setTightenUlf(bool on)
{
    if (on == m_tightenUlf)
        return;
    // The anchor also enters the profile columns (flat profile), so that a filter filled with
    // Gaussian sets keeps all eight columns parallel.
    if (on) {
        const arma::uword index = insertionIndex(logOmgOf(anchorFrequencyHz));
        for (arma::vec *profile : {&m_sharpness1s, &m_centre1s, &m_sharpness2s, &m_centre2s})
            insertAt(*profile, std::min(index, profile->n_elem), 0.0);
        addGainDelayPhaseForFreq(anchorFrequencyHz, 1.0, 0.0, 0.0);
    } else {
        m_logOmgs.shed_row(0);
        m_gains.shed_row(0);
        m_delays.shed_row(0);
        m_phi0s.shed_row(0);
        for (arma::vec *profile : {&m_sharpness1s, &m_centre1s, &m_sharpness2s, &m_centre2s}) {
            if (!profile->is_empty())
                profile->shed_row(0);
        }
    }
    m_tightenUlf = on;
}

double
BeamsteeringPatchedModulationFilter::interpolateVectorForLogOmg(double logOmg,
                                                                const arma::vec &values) const
{
    switch (itpStrategy) {
    case Interpolation::MonotoneCubic:
        return monotoneCubic(m_logOmgs, values, logOmg);
    case Interpolation::BarycentricRational:
        return barycentricRational(m_logOmgs, values, logOmg);
    case Interpolation::Linear:
        return linear(m_logOmgs, values, logOmg);
    }
    return 0.0;
}

ProfileDelayPhaseParameterSet
BeamsteeringPatchedModulationFilter::parameterSetForLogOmg(double logOmg) const
{
    ProfileDelayPhaseParameterSet set;
    if (itpStrategy == Interpolation::Linear) {
        // One search serves every column: this runs for each grid point of each channel.
        const arma::uword k = upperIndex(m_logOmgs, logOmg);
        arma::uword lo = 0;
        arma::uword hi = 0;
        double t = 0.0;
        if (k >= m_logOmgs.n_elem && k > 0) {
            lo = hi = k - 1;
        } else if (k > 0) {
            lo = k - 1;
            hi = k;
            t = (logOmg - m_logOmgs(lo)) / (m_logOmgs(hi) - m_logOmgs(lo));
        }
        const auto at = [lo, hi, t](const arma::vec &column) {
            return (1.0 - t) * column(lo) + t * column(hi);
        };
        set.gain = at(m_gains);
        set.delay = at(m_delays);
        set.phi0 = at(m_phi0s);
        if (itpGauss) {
            set.sharpness1 = at(m_sharpness1s);
            set.centre1 = at(m_centre1s);
            set.sharpness2 = at(m_sharpness2s);
            set.centre2 = at(m_centre2s);
        }
        return set;
    }
    set.gain = interpolateVectorForLogOmg(logOmg, m_gains);
    set.delay = interpolateVectorForLogOmg(logOmg, m_delays);
    set.phi0 = interpolateVectorForLogOmg(logOmg, m_phi0s);
    if (itpGauss) {
        set.sharpness1 = interpolateVectorForLogOmg(logOmg, m_sharpness1s);
        set.centre1 = interpolateVectorForLogOmg(logOmg, m_centre1s);
        set.sharpness2 = interpolateVectorForLogOmg(logOmg, m_sharpness2s);
        set.centre2 = interpolateVectorForLogOmg(logOmg, m_centre2s);
    }
    return set;
}

double BeamsteeringPatchedModulationFilter::profileFactor(double sharpness1,
                                                          double centre1,
                                                          double sharpness2,
                                                          double centre2) const
{
    const double d1 = gaussPos1 - centre1;
    const double d2 = gaussPos2 - centre2;
    return std::exp(-d1 * d1 * sharpness1 - d2 * d2 * sharpness2);
}

double BeamsteeringPatchedModulationFilter::gainForParameterSet(
    const ProfileDelayPhaseParameterSet &set) const
{
    const double gain = std::max(0.0, set.gain);
    if (!itpGauss)
        return gain;
    return gain * profileFactor(set.sharpness1, set.centre1, set.sharpness2, set.centre2);
}

double BeamsteeringPatchedModulationFilter::gainForLogOmg(double logOmg) const
{
    const double gain = std::max(0.0, interpolateVectorForLogOmg(logOmg, m_gains));
    if (!itpGauss)
        return gain;
    return gain
           * profileFactor(interpolateVectorForLogOmg(logOmg, m_sharpness1s),
                           interpolateVectorForLogOmg(logOmg, m_centre1s),
                           interpolateVectorForLogOmg(logOmg, m_sharpness2s),
                           interpolateVectorForLogOmg(logOmg, m_centre2s));
}

double BeamsteeringPatchedModulationFilter::delayForLogOmg(double logOmg) const
{
    return interpolateVectorForLogOmg(logOmg, m_delays);
}

double BeamsteeringPatchedModulationFilter::phi0ForLogOmg(double logOmg) const
{
    return interpolateVectorForLogOmg(logOmg, m_phi0s);
}

double BeamsteeringPatchedModulationFilter::delayForFreq(double frequencyHz) const
{
    return delayForLogOmg(logOmgOf(frequencyHz));
}

std::complex<double> BeamsteeringPatchedModulationFilter::valueAt(double omega) const
{
    // At omega 0 the key is -inf and every rule answers the lowest node.
    const ProfileDelayPhaseParameterSet set = parameterSetForLogOmg(std::log(omega));
    return polarChecked(gainForParameterSet(set), set.phi0 - omega * set.delay);
}

} // namespace Lzk
