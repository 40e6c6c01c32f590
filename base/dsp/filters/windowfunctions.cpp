#include "windowfunctions.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace Lzk {

namespace {

// x runs from 0 (outer end of the taper, value 0) to 1 (inner end, value 1).
double taperValue(WindowType type, double x)
{
    if (type == WindowType::Tukey)
        return 0.5 * (1.0 + std::cos(std::numbers::pi * (x - 1.0)));
    // Planck: the formula's limit at x = 1 is 1, but 1/(x - 1) would give +inf there.
    if (x >= 1.0)
        return 1.0;
    return 1.0 / (std::exp(1.0 / x + 1.0 / (x - 1.0)) + 1.0);
}

bool isTaper(WindowType type)
{
    return type == WindowType::Tukey || type == WindowType::Planck;
}

} // namespace

arma::fvec taperedWindow(
    arma::uword n, WindowType leftType, float leftRatio, WindowType rightType, float rightRatio)
{
    arma::fvec w(n, arma::fill::ones);
    constexpr float minRatio = std::numeric_limits<float>::epsilon();
    leftRatio = std::max(leftRatio, minRatio);
    rightRatio = std::max(rightRatio, minRatio);
    // Single precision on purpose: the taper boundaries must not move with the precision.
    const float last = float(n) - 1.0f;

    const float leftHalfWidth = leftRatio * last * 0.5f;
    if (leftHalfWidth > 0.0f && isTaper(leftType)) {
        // w(i) checks bounds: a taper wider than the window is an error, not a silent clip.
        for (arma::uword i = 0; float(i) < leftHalfWidth; ++i)
            w(i) = float(taperValue(leftType, double(i) / double(leftHalfWidth)));
    }

    const float rightHalfWidth = last * rightRatio * 0.5f;
    // A one-sample window has no room for a right taper (its half-width is 0).
    if (rightHalfWidth > 0.0f && isTaper(rightType)) {
        const float start = std::ceil((1.0f - 0.5f * rightRatio) * last);
        for (arma::uword i = arma::uword(std::max(start, 0.0f)); i < n; ++i) {
            const double u = (double(last) - double(i)) / double(rightHalfWidth);
            w(i) = float(taperValue(rightType, u));
        }
    }
    return w;
}

arma::fvec tukey(arma::uword n, float ratio)
{
    return taperedWindow(n, WindowType::Tukey, ratio, WindowType::Tukey, ratio);
}

arma::fvec asymTukey(arma::uword n, float leftRatio, float rightRatio)
{
    return taperedWindow(n, WindowType::Tukey, leftRatio, WindowType::Tukey, rightRatio);
}

arma::fvec oneSidedTukey(arma::uword n, float ratio)
{
    const arma::fvec full = tukey(2 * n, ratio);
    return full.subvec(n, 2 * n - 1);
}

} // namespace Lzk
