#pragma once

#include <base/dsp/filters/filter.h>

#include <armadillo>

namespace Lzk {

// How a beam parameter is interpolated over ln(omega) between the optimisation frequencies.
// Any other value makes every interpolated parameter 0.
enum class Interpolation : int {
    MonotoneCubic = 0,       // Steffen's method: never overshoots the neighbouring nodes
    BarycentricRational = 1, // Floater-Hormann, approximation order 3; needs four nodes
    Linear = 2,
};

// One beam at one frequency for one channel. Without the Gaussian profile only gain, delay
// and phi0 matter.
struct ProfileDelayPhaseParameterSet
{
    double gain = 0.0;       // linear factor
    double sharpness1 = 0.0; // 1/length^2 along the first array axis
    double centre1 = 0.0;
    double delay = 0.0; // seconds
    double phi0 = 0.0;  // radians
    double sharpness2 = 0.0;
    double centre2 = 0.0;

    friend bool operator==(const ProfileDelayPhaseParameterSet &,
                           const ProfileDelayPhaseParameterSet &)
        = default;
};

// The filter of one channel for one beam, pieced together from parameter sets at discrete
// frequencies. The eight columns run parallel and stay sorted by logOmgs.
class BeamsteeringPatchedModulationFilter final : public Filter
{
public:
    BeamsteeringPatchedModulationFilter(Interpolation itpStrategy, const SamplingMetaData &grid);

    void addGainDelayPhaseForFreq(double frequencyHz, double gain, double delay, double phi0);
    void addGaussDelayPhaseForFreq(double frequencyHz, const ProfileDelayPhaseParameterSet &set);
    // On: a unity node at 10 Hz pulls the response below the lowest optimisation frequency
    // towards a plain path. Off: removes the lowest node again.
    void setTightenUlf(bool on);
    bool isUlfTightened() const noexcept { return m_tightenUlf; }

    std::complex<double> valueAt(double omega) const override;

    ProfileDelayPhaseParameterSet parameterSetForLogOmg(double logOmg) const;
    // values runs parallel to logOmgs.
    double interpolateVectorForLogOmg(double logOmg, const arma::vec &values) const;
    double gainForLogOmg(double logOmg) const;
    double delayForLogOmg(double logOmg) const;
    double phi0ForLogOmg(double logOmg) const;
    double delayForFreq(double frequencyHz) const;
    // Negative gains clamp to 0; the Gaussian profile applies at this channel's position.
    double gainForParameterSet(const ProfileDelayPhaseParameterSet &set) const;

    const arma::vec &logOmgs() const noexcept { return m_logOmgs; }
    const arma::vec &gains() const noexcept { return m_gains; }
    const arma::vec &delays() const noexcept { return m_delays; }
    const arma::vec &phi0s() const noexcept { return m_phi0s; }
    const arma::vec &sharpness1s() const noexcept { return m_sharpness1s; }
    const arma::vec &centre1s() const noexcept { return m_centre1s; }
    const arma::vec &sharpness2s() const noexcept { return m_sharpness2s; }
    const arma::vec &centre2s() const noexcept { return m_centre2s; }

    // Set by the multi-beam filter for all its beams alike.
    Interpolation itpStrategy;
    double gaussPos1 = 0.0;
    double gaussPos2 = 0.0;
    bool itpGauss = false;

private:
    arma::uword insertionIndex(double logOmg) const;
    double
    profileFactor(double sharpness1, double centre1, double sharpness2, double centre2) const;

    arma::vec m_logOmgs; // ln(2*pi*f)
    arma::vec m_gains;
    arma::vec m_delays;
    arma::vec m_phi0s;
    arma::vec m_sharpness1s;
    arma::vec m_centre1s;
    arma::vec m_sharpness2s;
    arma::vec m_centre2s;
    bool m_tightenUlf = false;
};

} // namespace Lzk
