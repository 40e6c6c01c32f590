#pragma once

#include <armadillo>

#include <vector>

namespace Lzk {

// Finds the positions whose response leaves the crowd. Spectra are powers in Pa^2, one row
// per position and one column per frequency; shapes are the same in dB. Stateless: any
// thread may call. Armadillo's exceptions (NaN in a band, size mismatches) reach the caller.
class OutlierDetection
{
public:
    enum class NormMode : int {
        None = 0,                  // dB re 20 uPa
        SubtractMean = 1,          // minus the row's mean dB value
        SubtractAWeightedMean = 2, // relative to the row's mean A-weighted power
        SubtractCWeightedMean = 3, // relative to the row's mean C-weighted power; also any other
    };

    // One value per column of the shapes.
    struct Band
    {
        arma::vec stat1; // IQR: first quartile; MAD: median
        arma::vec stat2; // IQR: median; MAD: median absolute deviation
        arma::vec stat3; // IQR: third quartile; MAD: spread
        arma::vec lower;
        arma::vec upper;
    };

    struct Pca2DResult
    {
        arma::mat scores; // one row per position: first and second principal component
        double variance1 = 0.0;
        double variance2 = 0.0;
    };

    // frequenciesHz holds at least one value per column for the weighted modes; fewer
    // throw std::invalid_argument.
    static arma::mat
    spectralShape_dB(arma::mat powers, const std::vector<double> &frequenciesHz, NormMode mode);
    // Quartiles q1, q3 per column; the band reaches k times max(q3 - q1, minWidth) beyond them.
    static Band computeIqrBand(const arma::mat &shapes, double k, double minWidth);
    // Median +- k * max(1.4826 * MAD, minSpread) per column.
    static Band computeMadBand(const arma::mat &shapes, double k, double minSpread);
    // Per row the largest deviation from the band centre in half band widths: above 1 leaves
    // the band.
    static arma::vec
    outlierScores(const arma::mat &shapes, const arma::vec &lower, const arma::vec &upper);
    static std::vector<bool>
    flagOutliers(const arma::mat &shapes, const arma::vec &lower, const arma::vec &upper);
    // Keeps at most floor(N * fraction) flags, those with the highest scores; among equal
    // scores the lower index stays.
    static std::vector<bool>
    capFlaggedFraction(std::vector<bool> flags, const arma::vec &scores, double fraction);
    // An analysis that fails gives an empty score matrix and variances 0.
    static Pca2DResult pca2D(const arma::mat &shapes);
};

} // namespace Lzk
