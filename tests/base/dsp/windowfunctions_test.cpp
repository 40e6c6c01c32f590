#include <base/dsp/filters/windowfunctions.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Lzk;

namespace {

void expectWindow(const arma::fvec &w, const std::vector<float> &expected, float tolerance)
{
    ASSERT_EQ(w.n_elem, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_NEAR(w(i), expected[i], tolerance);
    }
}

} // namespace

TEST(TaperedWindow, tukeyOfLengthElevenAndRatioHalf)
{
    expectWindow(
        tukey(11, 0.5f), {0.0f, 0.3455f, 0.9045f, 1, 1, 1, 1, 1, 0.9045f, 0.3455f, 0.0f}, 5e-5f);
    // Same window through the general and the asymmetric entry points.
    EXPECT_TRUE(arma::approx_equal(asymTukey(11, 0.5f, 0.5f), tukey(11, 0.5f), "absdiff", 0.0f));
}

TEST(TaperedWindow, planckTapers)
{
    const arma::fvec w = taperedWindow(11, WindowType::Planck, 0.5f, WindowType::Planck, 0.5f);
    expectWindow(w, {0.0f, 0.303f, 0.977f, 1, 1, 1, 1, 1, 0.977f, 0.303f, 0.0f}, 5e-4f);
}

TEST(TaperedWindow, planckRightTaperIsOneAtItsInnerEnd)
{
    // Length 11, ratio 0.4: the right taper starts exactly one half-width before the end,
    // where the Planck formula alone would divide by zero and give 0.
    const arma::fvec w = taperedWindow(11, WindowType::Planck, 0.4f, WindowType::Planck, 0.4f);
    EXPECT_FLOAT_EQ(w(8), 1.0f);
    EXPECT_FLOAT_EQ(w(10), 0.0f);
    EXPECT_GT(w(9), 0.0f);
    EXPECT_LT(w(9), 1.0f);
}

TEST(TaperedWindow, zeroRatioZeroesOnlyTheEnds)
{
    for (arma::uword n : {2u, 3u, 10u, 1000u}) {
        SCOPED_TRACE("length " + std::to_string(n));
        const arma::fvec w = tukey(n, 0.0f);
        EXPECT_EQ(w(0), 0.0f);
        EXPECT_EQ(w(n - 1), 0.0f);
        if (n > 2) {
            EXPECT_TRUE(arma::all(w.subvec(1, n - 2) == 1.0f));
        }
    }
}

TEST(TaperedWindow, degenerateLengthsAndUntaperedSides)
{
    EXPECT_TRUE(tukey(0, 0.5f).is_empty());
    // One sample: no room for a taper on either side.
    expectWindow(tukey(1, 0.5f), {1.0f}, 0.0f);

    const auto none = WindowType(7);
    const arma::fvec leftOnly = taperedWindow(11, WindowType::Tukey, 0.5f, none, 0.5f);
    expectWindow(leftOnly, {0.0f, 0.3455f, 0.9045f, 1, 1, 1, 1, 1, 1, 1, 1}, 5e-5f);
    const arma::fvec rightOnly = taperedWindow(11, none, 0.5f, WindowType::Tukey, 0.5f);
    expectWindow(rightOnly, {1, 1, 1, 1, 1, 1, 1, 1, 0.9045f, 0.3455f, 0.0f}, 5e-5f);
}

TEST(TaperedWindow, overlappingTapersLetTheRightOneWin)
{
    // Ratios 1.5 and 1: left half-width 7.5 covers samples 0..7, right taper starts at 5.
    const arma::fvec w = taperedWindow(11, WindowType::Tukey, 1.5f, WindowType::Tukey, 1.0f);
    const arma::fvec right = taperedWindow(11, WindowType(9), 0.0f, WindowType::Tukey, 1.0f);
    EXPECT_TRUE(arma::approx_equal(w.subvec(5, 10), right.subvec(5, 10), "absdiff", 0.0f));
    const arma::fvec left = taperedWindow(11, WindowType::Tukey, 1.5f, WindowType(9), 0.0f);
    EXPECT_TRUE(arma::approx_equal(w.subvec(0, 4), left.subvec(0, 4), "absdiff", 0.0f));
}

TEST(TaperedWindow, leftTaperWiderThanWindowThrows)
{
    // Half-width 3 * 10 / 2 = 15 reaches past the last sample.
    EXPECT_THROW(taperedWindow(11, WindowType::Tukey, 3.0f, WindowType::Tukey, 0.5f),
                 std::logic_error);
}

TEST(OneSidedTukey, startsAtOneAndEndsAtZero)
{
    for (arma::uword n : {2u, 3u, 8u, 101u, 4096u}) {
        SCOPED_TRACE("length " + std::to_string(n));
        const arma::fvec w = oneSidedTukey(n, 0.5f);
        ASSERT_EQ(w.n_elem, n);
        EXPECT_EQ(w(0), 1.0f);
        EXPECT_EQ(w(n - 1), 0.0f);
        EXPECT_TRUE(arma::all(arma::diff(w) <= 0.0f));
    }
    const arma::fvec full = tukey(12, 0.5f);
    EXPECT_TRUE(arma::approx_equal(oneSidedTukey(6, 0.5f), full.subvec(6, 11), "absdiff", 0.0f));
    EXPECT_THROW(oneSidedTukey(0, 0.5f), std::logic_error);
}
