#include "designtesthelpers.h"

#include <base/dsp/autoeq/autoeqconfig.h>
#include <base/dsp/files/spkreader.h>
#include <base/dsp/filters/filter.h>
#include <base/dsp/filters/iirfilter.h>
#include <base/dsp/filters/samplingmetadata.h>
#include <base/dsp/filters/windowfunctions.h>
#include <base/dsp/fir/fastfirfactory.h>
#include <base/dsp/fir/firfilter.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Lzk;
using namespace Lzk::DesignTest;

namespace {

constexpr double pi = std::numbers::pi;

GainDelayPhaseFilter gainFilter(double gain, const SamplingMetaData &grid = grid48k)
{
    return GainDelayPhaseFilter(grid, 0.0, gain, 0.0);
}

// The magnitudes of a low shelf: +12 dB far below 200 Hz, 0 dB far above.
std::vector<double> lowShelfCurve(const SamplingMetaData &grid)
{
    std::vector<double> curve(grid.n);
    for (std::size_t k = 0; k < curve.size(); ++k) {
        const double f = double(k) * grid.omegaStep / (2.0 * pi);
        const double x = (f / 200.0) * (f / 200.0);
        curve[k] = (4.0 + x) / (1.0 + x);
    }
    return curve;
}

// Runs a design in an empty working directory with the debug dumps on, and reads the dumps
// back by step name.
class DebugDumps
{
public:
    DebugDumps()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        FirFilter::setDebugFlag(true);
    }
    ~DebugDumps()
    {
        FirFilter::setDebugFlag(false);
        QDir::setCurrent(m_previous);
    }

    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    // The one dump of a step; fails the test when there is none or several.
    std::vector<std::complex<float>> read(const QString &step,
                                          SamplingMetaData *meta = nullptr) const
    {
        const QStringList found
            = QDir(m_dir.path()).entryList({step + QStringLiteral("*.spk")}, QDir::Files);
        EXPECT_EQ(found.size(), 1) << step.toStdString();
        if (found.size() != 1)
            return {};
        SpkReader reader(QDir(m_dir.path()).filePath(found.front()).toStdString());
        if (meta)
            *meta = reader.meta();
        return reader.readNextChannel();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

TEST(FirDesign, bypassIsUnitImpulse)
{
    for (const SamplingMetaData &grid : {grid48k, SamplingMetaData(44100.0, 4097)}) {
        SCOPED_TRACE(grid.toString());
        const auto filter = FirFilter::buildBypass(1024, grid);
        const std::vector<float> &coeffs = filter->getFirCoeffs();
        ASSERT_EQ(coeffs.size(), 1024u);
        EXPECT_EQ(coeffs[0], 1.0f);
        EXPECT_TRUE(
            std::all_of(coeffs.begin() + 1, coeffs.end(), [](float c) { return c == 0.0f; }));
        for (const auto &bin : filter->getVector())
            ASSERT_EQ(bin, std::complex<float>(1.0f, 0.0f));
        EXPECT_EQ(filter->latency(), 0);
        EXPECT_EQ(filter->samplingMetaData(), grid);
        EXPECT_TRUE(filter->getWindowCoeffs().empty());
    }
    EXPECT_THROW(FirFilter::buildBypass(0, grid48k), std::out_of_range);
}

TEST(FirDesign, fromFilterCentresTheImpulse)
{
    const auto gain = gainFilter(2.0);
    const auto filter = FirFilter::fromFilter(gain, 1024);
    const std::vector<float> &coeffs = filter->getFirCoeffs();
    ASSERT_EQ(coeffs.size(), 1024u);
    EXPECT_NEAR(coeffs[512], 2.0f, 1e-5f);
    for (std::size_t i = 0; i < coeffs.size(); ++i) {
        if (i != 512) {
            ASSERT_NEAR(coeffs[i], 0.0f, 1e-6f) << i;
        }
    }
    EXPECT_EQ(filter->latency(), 512);
    EXPECT_DOUBLE_EQ(filter->delayIntroduced(), 512.0 / 48000.0);
    // A pure delay of 512 samples: gain 2 and a phase of -512 * omega / fs.
    const double omega = 341.0 * grid48k.omegaStep;
    const std::complex<double> expected = std::polar(2.0, -512.0 * omega / 48000.0);
    EXPECT_NEAR(std::abs(filter->valueAt(omega) - expected), 0.0, 1e-4);
}

TEST(FirDesign, fromSeriesMultipliesAndInverts)
{
    const auto gain = gainFilter(3.0);
    const IirFilter lowPass(1000.0, Filtertype::LowPass, Characteristic::LinkwitzRiley, 4, grid48k);
    const FastFirFactory factory(grid48k);

    const auto single = FirFilter::fromFilter(lowPass, 511);
    const auto series = FirFilter::fromSeries(&factory, {&gain, &lowPass}, 511, false);
    const auto inverted = FirFilter::fromSeries({&gain, &lowPass}, 511, true);
    ASSERT_EQ(series->getFirCoeffs().size(), 511u);
    ASSERT_EQ(inverted->getFirCoeffs().size(), 511u);
    EXPECT_EQ(series->latency(), 255);
    for (std::size_t i = 0; i < 511; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(inverted->getFirCoeffs()[i], -series->getFirCoeffs()[i]);
        ASSERT_NEAR(series->getFirCoeffs()[i], 3.0f * single->getFirCoeffs()[i], 1e-5f);
    }
    // Linear phase: the design follows the low pass in magnitude.
    for (double f : {200.0, 1000.0, 3000.0}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(
            levelDb(series->valueAt(omegaOf(f))), levelDb(3.0 * lowPass.valueAt(omegaOf(f))), 0.2);
    }
}

TEST(FirDesign, fromSeriesRejectsMissingOrShortInput)
{
    const auto gain = gainFilter(1.0);
    const MeasuredFilter shortFilter(std::vector<std::complex<float>>(100, 1.0f), grid48k);
    EXPECT_THROW(FirFilter::fromSeries({}, 64, false), std::out_of_range);
    EXPECT_THROW(FirFilter::fromSeries({&gain, &shortFilter}, 64, false), std::out_of_range);
    EXPECT_THROW(FirFilter::fromSeries({&gain, nullptr}, 64, false), std::invalid_argument);
    EXPECT_THROW(FirFilter::fromFilter(gain, 0), std::invalid_argument);
    // More taps than the 16384 samples of the grid's transform.
    EXPECT_THROW(FirFilter::fromFilter(gain, 16385), std::logic_error);
    EXPECT_NO_THROW(FirFilter::fromFilter(gain, 16384));
}

TEST(FirDesign, fromFirCoeffsSetsLatencyAndWindow)
{
    struct Case
    {
        std::size_t count;
        FirFilter::PhaseCharacteristic phase;
        int latency;
    };
    const Case cases[] = {
        {1023, FirFilter::PhaseCharacteristic::LinearPhase, 511},
        {1024, FirFilter::PhaseCharacteristic::LinearPhase, 512},
        {1024, FirFilter::PhaseCharacteristic::MinimumPhase, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<float> coeffs(c.count, 0.0f);
        coeffs[c.count / 2] = 0.5f;
        const std::vector<float> window(c.count, 0.25f);
        const auto filter = FirFilter::fromFirCoeffs(coeffs, grid48k, c.phase, window);
        EXPECT_EQ(filter->latency(), c.latency);
        EXPECT_EQ(filter->getFirCoeffs(), coeffs);
        EXPECT_EQ(filter->getWindowCoeffs(), window);
        EXPECT_NEAR(std::abs(filter->valueAt(omegaOf(5000.0))), 0.5, 1e-6);
    }
}

TEST(FirDesign, nonFiniteCoefficientsNeverLeave)
{
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        std::vector<float> coeffs(64, 0.0f);
        coeffs[17] = bad;
        EXPECT_THROW(FirFilter::fromFirCoeffs(
                         coeffs, grid48k, FirFilter::PhaseCharacteristic::MinimumPhase, {}),
                     std::domain_error);
        const auto gain = gainFilter(double(bad));
        EXPECT_THROW(FirFilter::fromFilter(gain, 64), std::domain_error);
    }
}

TEST(FirDesign, flatModelCurveGivesUnitImpulse)
{
    for (double level : {0.001, 1.0, 250.0}) {
        SCOPED_TRACE(level);
        const std::vector<double> curve(grid48k.n, level);
        const auto filter = FirFilter::fromModelCurveMinPhase(
            curve, grid48k, 1024, SamplingMetaData::standard(96000.0));
        const std::vector<float> &coeffs = filter->getFirCoeffs();
        ASSERT_EQ(coeffs.size(), 1024u);
        EXPECT_NEAR(coeffs[0], 1.0f, 1e-6f);
        for (std::size_t i = 1; i < coeffs.size(); ++i)
            ASSERT_NEAR(coeffs[i], 0.0f, 1e-6f) << i;
        EXPECT_EQ(filter->latency(), 0);
        EXPECT_EQ(filter->samplingMetaData().f, 96000.0);
    }
}

TEST(FirDesign, modelCurveIsFollowedAtMinimumPhase)
{
    const std::vector<double> curve = lowShelfCurve(grid48k);
    const auto filter = FirFilter::fromModelCurveMinPhase(curve, grid48k, 4096, grid48k);

    // The curve is normalised to its mean between 750 and 1500 Hz.
    const double spacing = grid48k.omegaStep / (2.0 * pi);
    double sum = 0.0;
    const auto first = std::size_t(750.0 / spacing);
    const auto end = std::size_t(1500.0 / spacing);
    for (std::size_t k = first; k < end; ++k)
        sum += curve[k];
    const double reference = sum / double(end - first);

    for (double f : {30.0, 100.0, 200.0, 1000.0, 8000.0}) {
        SCOPED_TRACE(f);
        const auto k = std::size_t(std::lround(f / spacing));
        EXPECT_NEAR(
            levelDb(filter->valueAt(omegaOf(f))), 20.0 * std::log10(curve[k] / reference), 0.2);
    }
    // Minimum phase: the energy sits at the start, not in the middle of the 4096 taps.
    EXPECT_LT(filter->estimateDelay_smp(), 50.0);
}

TEST(FirDesign, zeroAndNanMagnitudesCountAsFloor)
{
    std::vector<double> withZeros = lowShelfCurve(grid48k);
    std::vector<double> withNans = withZeros;
    for (std::size_t k = 6000; k < withZeros.size(); ++k) {
        withZeros[k] = 0.0;
        withNans[k] = std::numeric_limits<double>::quiet_NaN();
    }
    const auto a = FirFilter::fromModelCurveMinPhase(withZeros, grid48k, 2048, grid48k);
    const auto b = FirFilter::fromModelCurveMinPhase(withNans, grid48k, 2048, grid48k);
    EXPECT_EQ(a->getFirCoeffs(), b->getFirCoeffs());
    // 2^-52 is -313 dB: far above the zero bins the response keeps the shelf.
    EXPECT_NEAR(levelDb(a->valueAt(omegaOf(1000.0))), 0.0, 0.3);
    EXPECT_LT(levelDb(a->valueAt(omegaOf(22000.0))), -60.0);
}

TEST(FirDesign, computeCoeffsNormalisesToBand)
{
    // A two-sided spectrum of 4 in every bin: an impulse of 4 at sample 0.
    const arma::cx_vec spectrum(16384, arma::fill::value(std::complex<double>(4.0, 0.0)));
    const arma::fvec window = arma::linspace<arma::fvec>(1.0f, 0.5f, 8);

    const arma::fvec plain = FirFilter::computeCoeffs(spectrum, grid48k, window, {-1.0, -1.0});
    const arma::fvec normalised
        = FirFilter::computeCoeffs(spectrum, grid48k, window, {750.0, 1500.0});
    ASSERT_EQ(plain.n_elem, 8u);
    EXPECT_FLOAT_EQ(plain[0], 4.0f);
    EXPECT_FLOAT_EQ(normalised[0], 1.0f);
    for (arma::uword i = 1; i < 8; ++i) {
        EXPECT_NEAR(plain[i], 0.0f, 1e-6f);
        EXPECT_NEAR(normalised[i], 0.0f, 1e-6f);
    }
}

TEST(FirDesign, computeCoeffsRejectsBandsWithoutLevel)
{
    const arma::fvec window(8, arma::fill::ones);
    // 1600 Hz per bin: no bin between 750 and 1500 Hz.
    const SamplingMetaData coarse(25600.0, 9);
    const arma::cx_vec ones16(16, arma::fill::ones);
    EXPECT_THROW(FirFilter::computeCoeffs(ones16, coarse, window, {750.0, 1500.0}),
                 std::out_of_range);
    // A band beyond the spectrum.
    EXPECT_THROW(FirFilter::computeCoeffs(ones16, grid48k, window, {750.0, 1500.0}),
                 std::out_of_range);
    // No energy in the band.
    const arma::cx_vec silent(16384, arma::fill::zeros);
    EXPECT_THROW(FirFilter::computeCoeffs(silent, grid48k, window, {750.0, 1500.0}),
                 std::domain_error);
    // A window longer than the spectrum.
    const arma::fvec longWindow(17, arma::fill::ones);
    EXPECT_THROW(FirFilter::computeCoeffs(ones16, coarse, longWindow, {-1.0, -1.0}),
                 std::logic_error);
}

TEST(FirDesign, autoEqLimitsBoostsAndCuts)
{
    // 0 dB in the reference band, -60 dB below 100 Hz, +40 dB above 6 kHz.
    std::vector<float> measured(grid48k.n, 1.0f);
    const double spacing = grid48k.omegaStep / (2.0 * pi);
    for (std::size_t k = 0; k < measured.size(); ++k) {
        const double f = double(k) * spacing;
        if (f < 100.0)
            measured[k] = 0.001f;
        else if (f > 6000.0)
            measured[k] = 100.0f;
    }
    AutoEqConfig config;
    config.maxBoost_dB = 20.0;

    const DebugDumps dumps;
    const auto filter = FirFilter::fromAutoEq(measured, grid48k, config, 1024, grid48k);
    const std::vector<std::complex<float>> inverted = dumps.read(QStringLiteral("02-inverted-"));
    ASSERT_EQ(inverted.size(), grid48k.n);
    float lowest = inverted[0].real();
    float highest = lowest;
    for (const auto &v : inverted) {
        lowest = std::min(lowest, v.real());
        highest = std::max(highest, v.real());
    }
    // The reference level is 1: corrections stay within +-20 dB and reach both limits.
    EXPECT_NEAR(lowest, 0.1f, 1e-6f);
    EXPECT_NEAR(highest, 10.0f, 1e-5f);

    EXPECT_EQ(filter->latency(), 0);
    EXPECT_EQ(filter->getFirCoeffs().size(), 1024u);
    // The correction is normalised to the reference band, where the measurement is flat.
    EXPECT_NEAR(levelDb(filter->valueAt(omegaOf(1000.0))), 0.0, 0.5);
}

TEST(FirDesign, autoEqDumpsEveryStepUnderOneNumber)
{
    const std::vector<float> measured(grid48k.n, 0.5f);
    const DebugDumps dumps;
    FirFilter::fromAutoEq(measured, grid48k, AutoEqConfig(), 512, grid48k);
    const QStringList files = dumps.files();
    const QStringList steps = {"00-original-",
                               "00a-smoothed-",
                               "01-clipped-",
                               "02-inverted-",
                               "03-bandpassfiltered-",
                               "04-with_negative_frequencies-",
                               "05-logarithmized-",
                               "07-analytic_signal-",
                               "08-exped-"};
    ASSERT_EQ(files.size(), steps.size()) << files.join(u' ').toStdString();
    const QString number = files.front().section(u'-', -1);
    for (const QString &step : steps)
        EXPECT_TRUE(files.contains(step + number)) << (step + number).toStdString();

    // The next design draws the next number.
    FirFilter::fromModelCurveMinPhase(std::vector<double>(grid48k.n, 1.0), grid48k, 512, grid48k);
    const int design = number.chopped(4).toInt();
    EXPECT_TRUE(dumps.files().contains(QStringLiteral("08-exped-%1.spk").arg(design + 1)));

    SamplingMetaData meta;
    dumps.read(QStringLiteral("04-with_negative_frequencies-%1").arg(design), &meta);
    EXPECT_EQ(meta, SamplingMetaData(48000.0, 16384));
}

TEST(FirDesign, autoEqWithoutDebugFlagWritesNothing)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    FirFilter::fromAutoEq(
        std::vector<float>(grid48k.n, 0.5f), grid48k, AutoEqConfig(), 512, grid48k);
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(FirDesign, autoEqFollowsTheFilterSampleRate)
{
    std::vector<float> measured(grid48k.n);
    for (std::size_t k = 0; k < measured.size(); ++k)
        measured[k] = 1.0f + float(k % 7) * 0.01f;
    AutoEqConfig config;
    config.maxBoost_dB = 12.0;
    const double boost = std::pow(10.0, 12.0 / 20.0);

    {
        SCOPED_TRACE("half the sample rate");
        const DebugDumps dumps;
        FirFilter::fromAutoEq(measured, grid48k, config, 1024, SamplingMetaData::standard(24000.0));
        const auto original = dumps.read(QStringLiteral("00-original-"));
        ASSERT_EQ(original.size(), 4097u);
        for (std::size_t k = 0; k < original.size(); ++k)
            ASSERT_EQ(original[k].real(), measured[k]);
    }
    {
        SCOPED_TRACE("twice the sample rate");
        const DebugDumps dumps;
        const auto filter = FirFilter::fromAutoEq(
            measured, grid48k, config, 1024, SamplingMetaData::standard(96000.0));
        const auto original = dumps.read(QStringLiteral("00-original-"));
        const auto inverted = dumps.read(QStringLiteral("02-inverted-"));
        ASSERT_EQ(original.size(), 16385u);
        ASSERT_EQ(inverted.size(), 16385u);
        for (std::size_t k = 8193; k < original.size(); ++k)
            ASSERT_EQ(original[k], std::complex<float>(0.0f));
        // Far from the edge the smoothing sees only the added zeros: the full boost.
        double level = 0.0;
        for (std::size_t k = 256; k < 512; ++k)
            level += measured[k];
        level /= 256.0;
        for (std::size_t k = 12000; k < inverted.size(); ++k)
            ASSERT_NEAR(inverted[k].real(), boost / level, 1e-4) << k;
        EXPECT_EQ(filter->samplingMetaData().f, 96000.0);
    }
}

TEST(FirDesign, autoEqRejectsResponseWithoutReferenceLevel)
{
    const double spacing = grid48k.omegaStep / (2.0 * pi);
    std::vector<float> silentBand(grid48k.n, 1.0f);
    for (std::size_t k = 0; k < silentBand.size(); ++k) {
        const double f = double(k) * spacing;
        if (f >= 700.0 && f <= 1600.0)
            silentBand[k] = 0.0f;
    }
    const std::vector<float> nans(grid48k.n, std::numeric_limits<float>::quiet_NaN());
    const std::vector<const std::vector<float> *> inputs = {&silentBand, &nans};
    for (const std::vector<float> *input : inputs) {
        EXPECT_THROW(FirFilter::fromAutoEq(*input, grid48k, AutoEqConfig(), 1024, grid48k),
                     std::domain_error);
    }
    // 1600 Hz per point: no point between 750 and 1500 Hz.
    EXPECT_THROW(FirFilter::fromAutoEq(std::vector<float>(9, 1.0f),
                                       SamplingMetaData(25600.0, 9),
                                       AutoEqConfig(),
                                       8,
                                       SamplingMetaData(25600.0, 9)),
                 std::out_of_range);
    EXPECT_THROW(FirFilter::fromAutoEq({}, grid48k, AutoEqConfig(), 1024, grid48k),
                 std::invalid_argument);
}

TEST(FirDesign, emptyCoefficientListGivesSilentFilter)
{
    // The empty list reaches the transform with a null data pointer; it must be read as silence.
    const auto filter = FirFilter::fromFirCoeffs(
        {}, grid48k, FirFilter::PhaseCharacteristic::LinearPhase, {});
    EXPECT_TRUE(filter->getFirCoeffs().empty());
    EXPECT_EQ(filter->valueAt(omegaOf(1000.0)), std::complex<double>(0.0, 0.0));
}
