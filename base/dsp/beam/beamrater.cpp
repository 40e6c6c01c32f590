#include "beamrater.h"

#include <cmath>
#include <limits>

namespace Lzk {

namespace {

// Added before every logarithm so that a silent point still has a finite level.
constexpr double tiny = std::numeric_limits<double>::min();

double levelDb(double power)
{
    return 10.0 * std::log10(power + tiny);
}

} // namespace

double BeamRater::flatness(arma::vec &loud) const
{
    loud.transform([](double power) { return levelDb(power); });
    loud -= arma::mean(loud);
    loud -= targetShape;
    return arma::dot(loud, loud) / double(loud.n_elem);
}

double BeamRater::quietness(const arma::vec &quiet) const
{
    if (quietWeights.is_empty())
        return 0.0;
    // Divided by the count of the weights, not by their sum.
    const double r
        = levelDb(arma::dot(quiet, quietWeights) / double(quietWeights.n_elem)) - quietRef;
    // Each dB above the reference costs about one unit, each dB below earns about half.
    return r * (0.75 + 0.25 * r / (std::abs(r) + 1.0));
}

BeamRating BeamRater::rateBeam(arma::vec loud, const arma::vec &quiet) const
{
    BeamRating rating;
    if (loud.is_empty())
        return rating;
    rating.loudTerm = loudRef - levelDb(arma::mean(loud));
    rating.flatTerm = flatness(loud);
    rating.quietTerm = quietness(quiet);
    rating.total = weightLoud * rating.loudTerm + weightFlat * rating.flatTerm
                   + weightQuiet * rating.quietTerm;
    return rating;
}

BeamRating BeamRater::rateBeam2(arma::vec loud, double reference) const
{
    BeamRating rating;
    if (loud.is_empty())
        return rating;
    rating.loudTerm = reference / (arma::mean(loud) + tiny);
    rating.flatTerm = flatness(loud);
    rating.total = weightLoud * rating.loudTerm + weightFlat * rating.flatTerm;
    return rating;
}

BeamRating BeamRater::rateBeam3(arma::vec loud, const arma::vec &quiet, double penalty) const
{
    if (loud.is_empty())
        return {};
    BeamRating rating = rateBeam(std::move(loud), quiet);
    rating.extraTerm = 20.0 * penalty;
    rating.total += weightExtra * rating.extraTerm;
    return rating;
}

double BeamRater::computeLoudRef(const arma::vec &powers) const
{
    return powers.is_empty() ? 0.0 : arma::mean(powers) + tiny;
}

} // namespace Lzk
