#pragma once

#include <armadillo>

namespace Lzk {

struct BeamRating
{
    double loudTerm = 0.0;
    double flatTerm = 0.0;
    double quietTerm = 0.0;
    double total = 0.0; // the cost: lower is better
    double extraTerm = 0.0;

    friend bool operator==(const BeamRating &, const BeamRating &) = default;
};

// Rates the field of an array at one frequency for an optimiser: level of the sound area
// against a reference, spread of its levels against a target shape, level of the quiet area.
// Inputs are linear powers (squared pressure magnitudes), one per point. The owner fills the
// members; the ratings run in the optimisers' inner loops and allocate nothing but the copy
// of the loud column they work on.
class BeamRater
{
public:
    BeamRating rateBeam(arma::vec loud, const arma::vec &quiet) const;
    // reference is a linear power, as computeLoudRef gives it.
    BeamRating rateBeam2(arma::vec loud, double reference) const;
    // penalty is a ratio from 0 to 1; it costs weightExtra * 20 * penalty.
    BeamRating rateBeam3(arma::vec loud, const arma::vec &quiet, double penalty) const;
    double computeLoudRef(const arma::vec &powers) const;

    double weightLoud = 0.0;
    double weightFlat = 0.0;
    double weightQuiet = 0.0;
    double weightExtra = 0.0;
    double loudRef = 0.0;   // dB
    double quietRef = 0.0;  // dB
    arma::vec targetShape;  // dB relative to the mean level, one entry per sound-area point
    arma::vec quietWeights; // one per quiet-area point; empty: the quiet area is not rated

private:
    // Turns the powers into levels in place and returns their mean squared deviation from
    // the target shape.
    double flatness(arma::vec &loud) const;
    double quietness(const arma::vec &quiet) const;
};

} // namespace Lzk
