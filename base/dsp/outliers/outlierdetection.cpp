#include "outlierdetection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

constexpr double tiny = std::numeric_limits<double>::min();
// (20 uPa)^2, computed in double as 4.0000000000000007e-10.
constexpr double referencePressureSquared = 2e-5 * 2e-5;

// Weighting factors normalised to 1 at 1 kHz.
double aWeighting(double f)
{
    const double f2 = f * f;
    return 12194.0 * 12194.0 * f2 * f2
           / ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9))
              * (f2 + 12194.0 * 12194.0))
           * 1.2589048990582914;
}

double cWeighting(double f)
{
    const double f2 = f * f;
    return 12194.0 * 12194.0 * f2 / ((f2 + 12194.0 * 12194.0) * (f2 + 20.6 * 20.6))
           * 1.0071524513084942;
}

// W(f)^2 per column, for the mean weighted power of a row.
arma::rowvec squaredWeights(const std::vector<double> &frequenciesHz,
                            arma::uword columns,
                            double (*weighting)(double))
{
    if (frequenciesHz.size() < columns)
        throw std::invalid_argument("spectralShape_dB(): " + std::to_string(frequenciesHz.size())
                                    + " frequencies for " + std::to_string(columns) + " columns");
    arma::rowvec weights(columns);
    for (arma::uword j = 0; j < columns; ++j) {
        const double w = weighting(frequenciesHz[j]);
        weights(j) = w * w;
    }
    return weights;
}

} // namespace

arma::mat OutlierDetection::spectralShape_dB(arma::mat powers,
                                             const std::vector<double> &frequenciesHz,
                                             NormMode mode)
{
    switch (mode) {
    case NormMode::None:
        powers.transform([](double p) {
            if (std::isnan(p))
                return 10.0 * std::log10(tiny);
            return 10.0 * std::log10(std::max(p / referencePressureSquared, tiny));
        });
        return powers;
    case NormMode::SubtractMean:
        powers.transform([](double p) { return 10.0 * std::log10(p + tiny); });
        powers.each_col() -= arma::mean(powers, 1);
        return powers;
    case NormMode::SubtractAWeightedMean:
    case NormMode::SubtractCWeightedMean:
        break;
    }
    const arma::rowvec weights
        = squaredWeights(frequenciesHz,
                         powers.n_cols,
                         mode == NormMode::SubtractAWeightedMean ? aWeighting : cWeighting);
    const arma::vec meanWeighted = (powers * weights.t()) / double(powers.n_cols);
    powers.each_col() /= meanWeighted;
    powers.transform([](double p) { return 10.0 * std::log10(p + tiny); });
    return powers;
}

OutlierDetection::Band
OutlierDetection::computeIqrBand(const arma::mat &shapes, double k, double minWidth)
{
    const arma::mat quartiles = arma::quantile(shapes, arma::vec{0.25, 0.5, 0.75});
    Band band;
    band.stat1 = quartiles.row(0).t();
    band.stat2 = quartiles.row(1).t();
    band.stat3 = quartiles.row(2).t();
    const arma::vec width
        = arma::clamp(band.stat3 - band.stat1, minWidth, std::numeric_limits<double>::infinity());
    band.lower = band.stat1 - k * width;
    band.upper = band.stat3 + k * width;
    return band;
}

OutlierDetection::Band
OutlierDetection::computeMadBand(const arma::mat &shapes, double k, double minSpread)
{
    const arma::rowvec median = arma::median(shapes, 0);
    Band band;
    band.stat1 = median.t();
    band.stat2 = arma::median(arma::abs(shapes.each_row() - median), 0).t();
    // 1.4826 * MAD estimates the standard deviation of normally distributed values.
    band.stat3
        = arma::clamp(1.4826 * band.stat2, minSpread, std::numeric_limits<double>::infinity());
    band.lower = band.stat1 - k * band.stat3;
    band.upper = band.stat1 + k * band.stat3;
    return band;
}

arma::vec OutlierDetection::outlierScores(const arma::mat &shapes,
                                          const arma::vec &lower,
                                          const arma::vec &upper)
{
    const arma::vec centre = (lower + upper) * 0.5;
    const arma::vec half = (upper - lower) * 0.5;
    arma::vec scores(shapes.n_rows, arma::fill::zeros);
    for (arma::uword i = 0; i < shapes.n_rows; ++i) {
        double score = 0.0;
        for (arma::uword j = 0; j < shapes.n_cols; ++j) {
            const double deviation = std::abs(shapes(i, j) - centre(j));
            double e = 0.0;
            if (half(j) > 0.0)
                e = deviation / half(j);
            else if (shapes(i, j) != centre(j))
                e = std::numeric_limits<double>::infinity();
            if (e > score)
                score = e;
        }
        scores(i) = score;
    }
    return scores;
}

std::vector<bool> OutlierDetection::flagOutliers(const arma::mat &shapes,
                                                 const arma::vec &lower,
                                                 const arma::vec &upper)
{
    const arma::vec scores = outlierScores(shapes, lower, upper);
    std::vector<bool> flags(scores.n_elem);
    for (arma::uword i = 0; i < scores.n_elem; ++i)
        flags[i] = scores(i) > 1.0;
    return flags;
}

std::vector<bool> OutlierDetection::capFlaggedFraction(std::vector<bool> flags,
                                                       const arma::vec &scores,
                                                       double fraction)
{
    // NaN counts as 0 like a negative fraction.
    const double share = fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
    const auto allowed = std::size_t(std::floor(double(flags.size()) * share));
    std::vector<std::size_t> flagged;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i])
            flagged.push_back(i);
    }
    if (flagged.size() <= allowed)
        return flags;

    // NaN sorts last so that the order stays strict.
    std::vector<double> keys(flagged.size());
    for (std::size_t n = 0; n < flagged.size(); ++n) {
        const double score = scores(flagged[n]);
        keys[n] = std::isnan(score) ? -std::numeric_limits<double>::infinity() : score;
    }
    std::vector<std::size_t> order(flagged.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return keys[a] > keys[b];
    });
    for (std::size_t n = allowed; n < order.size(); ++n)
        flags[flagged[order[n]]] = false;
    return flags;
}

OutlierDetection::Pca2DResult OutlierDetection::pca2D(const arma::mat &shapes)
{
    arma::mat coefficients;
    arma::mat componentScores;
    arma::vec variances;
    if (!arma::princomp(coefficients, componentScores, variances, shapes)) {
        componentScores.reset();
        variances.reset();
    }
    Pca2DResult result;
    result.scores.zeros(componentScores.n_rows, 2);
    for (arma::uword c = 0; c < std::min<arma::uword>(2, componentScores.n_cols); ++c)
        result.scores.col(c) = componentScores.col(c);
    if (variances.n_elem > 0)
        result.variance1 = variances(0);
    if (variances.n_elem > 1)
        result.variance2 = variances(1);
    return result;
}

} // namespace Lzk
