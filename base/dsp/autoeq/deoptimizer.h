#pragma once

#include "iirautoeq.h"

#include <armadillo>

#include <complex>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace Lzk {

// The prepared auto-EQ problem and its greedy-then-joint fit. Used by one task for one run;
// computeIirAutoEq is its public face.
class DEOptimizer
{
public:
    // Number of logarithmic grid frequencies, 1/48 octave apart from 22.5 Hz to 22.5 kHz.
    static constexpr int gridSize = 481;
    static constexpr std::uint64_t randomSeed = 4444;

    // Throws IirAutoEqError for input that cannot be fitted (grid, list lengths, weights,
    // lowest frequency).
    explicit DEOptimizer(const IirAutoEqParams &params);

    // Greedy passes up to numFilters biquads, then the joint refinement; returns the sorted
    // bank. passDone(k) follows each of the numFilters + 1 steps.
    BiquadFilterList run(const std::function<void(int)> &passDone = {});
    // Adds the best single biquad of the allowed types; throws IirAutoEqError when no type
    // can be tried or none reaches a finite cost.
    void optimizeNext();
    // Refines all biquads together within the refinement bounds and replaces them.
    void optimizeBank();

    // Mean over the grid of weight * (bank level - wanted level)^2, levels in dB.
    double bankCost(const BiquadFilterList &filters) const;

    const arma::vec &frequencies() const { return m_frequencies; }
    const arma::vec &levels() const { return m_levels; }
    const arma::vec &frequencyWeights() const { return m_frequencyWeights; }
    const BiquadFilterList &filters() const { return m_filters; }
    const std::set<int> &excludedTypes() const { return m_excludedTypes; }

private:
    // The chain's response at each grid frequency.
    std::vector<std::complex<double>> response(const BiquadFilterList &filters) const;
    double costOf(const std::vector<std::complex<double>> &bankResponse,
                  const BiquadFilter *extra) const;

    arma::vec m_frequencies;
    arma::vec m_levels;
    arma::vec m_frequencyWeights;
    int m_numFilters = 0;
    BiquadFilterList m_filters;
    double m_lowestFrequency = 20.0;
    std::set<int> m_excludedTypes;

    // z^-1 and z^-2 at each grid frequency, shared by every cost evaluation.
    std::vector<std::complex<double>> m_z1;
    std::vector<std::complex<double>> m_z2;
    std::mt19937_64 m_random{randomSeed};
};

// Ascending by type (high-pass, low shelf, bell, high shelf, low-pass, all-pass), then by
// frequency.
void sortByFilterType(BiquadFilterList &filters);

} // namespace Lzk
