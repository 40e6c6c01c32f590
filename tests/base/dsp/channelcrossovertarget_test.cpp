#include "dsppresetdescription.h"

#include <base/dsp/filters/iirfilter.h>
#include <base/presetdsp/channelcrossovertarget.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tests/support/logcapture.h>

using namespace Lzk;

namespace {

constexpr double s_twoPi = 2.0 * std::numbers::pi;

struct Band
{
    double highPassHz;
    double lowPassHz;
    int characteristic = int(Characteristic::LinkwitzRiley);
    int order = 4;
};

// Three outputs with crossover-fir bands at 96 kHz: 40..500, 500..3000, 3000..20000 Hz.
class ChannelCrossoverTargetTest : public ::testing::Test
{
public:
    explicit ChannelCrossoverTargetTest(bool plainCharacteristic = false)
        : m_description(makeDspPresetDescription(plainCharacteristic))
        , m_preset(std::make_unique<DPreset>(m_description.get()))
    {
        device()->createChild(u"samplerate")->setData(96000);
        device()->resizeChildArray(QStringLiteral("output"), 3);
        const Band bands[] = {{40.0, 500.0}, {500.0, 3000.0}, {3000.0, 20000.0}};
        for (int i = 0; i < 3; ++i) {
            TreeItem *xfir = device()->child(u"output", i)->createChild(u"crossover-fir");
            addCrossoverFirSettings(xfir);
            for (int side = 0; side < 2; ++side) {
                xfir->child(u"characteristic", side)->setData(bands[i].characteristic);
                xfir->child(u"order", side)->setData(bands[i].order);
            }
            xfir->child(u"frequency", 0)->setData(bands[i].highPassHz);
            xfir->child(u"frequency", 1)->setData(bands[i].lowPassHz);
        }
    }

    TreeItem *device() const { return m_preset->deviceItem(); }
    TreeItem *xfir(int output) const
    {
        return device()->child(u"output", output)->child(u"crossover-fir", 0);
    }
    static TIAddr address(int output)
    {
        return TIAddr{"device", "output", output, "crossover-fir"};
    }

    static IirFilter iir(double frequencyHz, Filtertype type, int order = 4)
    {
        return IirFilter(frequencyHz,
                         type,
                         Characteristic::LinkwitzRiley,
                         order,
                         SamplingMetaData::standard(96000.0));
    }
    // The band of an output as separately built filters.
    static std::complex<double> band(double highPassHz, double lowPassHz, double omega)
    {
        return iir(highPassHz, Filtertype::HighPass).valueAt(omega)
               * iir(lowPassHz, Filtertype::LowPass).valueAt(omega);
    }

    std::unique_ptr<PresetDescription> m_description;
    std::unique_ptr<DPreset> m_preset;
};

class ChannelCrossoverTargetPlainTest : public ChannelCrossoverTargetTest
{
public:
    ChannelCrossoverTargetPlainTest()
        : ChannelCrossoverTargetTest(true)
    {}
};

const double s_omegas[]
    = {s_twoPi * 30.0, s_twoPi * 500.0, s_twoPi * 1234.0, s_twoPi * 3000.0, s_twoPi * 15000.0};

} // namespace

TEST_F(ChannelCrossoverTargetTest, ownBandIsHighAndLowPass)
{
    const ChannelCrossoverTarget target(m_preset.get(), address(1));
    EXPECT_DOUBLE_EQ(target.lowerFrequency(), 500.0);
    EXPECT_DOUBLE_EQ(target.upperFrequency(), 3000.0);
    for (const double omega : s_omegas) {
        SCOPED_TRACE(omega);
        EXPECT_LE(std::abs(target.valueAt(omega) - band(500.0, 3000.0, omega)), 1e-12);
    }
}

TEST_F(ChannelCrossoverTargetTest, lowPassOnlyDropsHighPass)
{
    xfir(0)->child(u"low-pass-only", 0)->setData(true);
    const ChannelCrossoverTarget target(m_preset.get(), address(0));
    EXPECT_DOUBLE_EQ(target.lowerFrequency(), 20.0);
    EXPECT_DOUBLE_EQ(target.upperFrequency(), 500.0);
    for (const double omega : s_omegas) {
        SCOPED_TRACE(omega);
        EXPECT_LE(std::abs(target.valueAt(omega) - iir(500.0, Filtertype::LowPass).valueAt(omega)),
                  1e-12);
    }
}

TEST_F(ChannelCrossoverTargetTest, activeEqsApplyInOrder)
{
    std::vector<BiquadFilter> eqs;
    for (int i = 0; i < 10; ++i) {
        const BiquadParam param{300.0 * (i + 1), Eqtype::Bell, 2.0, i % 2 ? -3.0 : 4.0};
        addEq(xfir(1), int(param.type), param.freq, param.gain, param.q, true);
        eqs.emplace_back(param, SamplingMetaData::standard(96000.0), BiquadFilter::DefaultCoeffs);
    }
    addEq(xfir(1), int(Eqtype::Bell), 1000.0, 12.0, 1.0, false);

    const ChannelCrossoverTarget target(m_preset.get(), address(1));
    for (const double omega : s_omegas) {
        SCOPED_TRACE(omega);
        std::complex<double> expected = band(500.0, 3000.0, omega);
        for (const BiquadFilter &eq : eqs)
            expected *= eq.valueAt(omega);
        EXPECT_LE(std::abs(target.valueAt(omega) - expected), 1e-12 * std::abs(expected));
    }
}

TEST_F(ChannelCrossoverTargetTest, overlapCompensationMovesMagnitudeByShare)
{
    ChannelCrossoverTarget target(m_preset.get(), address(1));
    // A neighbour sharing the channel's lower edge exactly sums to the reference band, so
    // move it to widen the overlap.
    xfir(0)->child(u"frequency", 1)->setData(700.0);
    target.compensateLowerNeighbour(address(0), 0.5);
    for (const double omega : s_omegas) {
        SCOPED_TRACE(omega);
        const std::complex<double> own = band(500.0, 3000.0, omega);
        const double neighbour = std::abs(band(40.0, 700.0, omega));
        const double reference = std::abs(band(40.0, 3000.0, omega));
        const double expected = std::abs(own) + 0.5 * (reference - std::abs(own) - neighbour);
        const std::complex<double> v = target.valueAt(omega);
        EXPECT_NEAR(std::abs(v), std::abs(expected), 1e-12);
        if (expected > 1e-9) {
            EXPECT_NEAR(std::arg(v), std::arg(own), 1e-9);
        }
    }
    // Near the crossover the two channels overlap by more than the reference band.
    const double omega = s_twoPi * 600.0;
    EXPECT_LT(std::abs(target.valueAt(omega)), std::abs(band(500.0, 3000.0, omega)));
}

TEST_F(ChannelCrossoverTargetTest, zeroShareLeavesChannelUnchanged)
{
    xfir(0)->child(u"frequency", 1)->setData(700.0);
    xfir(2)->child(u"frequency", 0)->setData(2000.0);
    ChannelCrossoverTarget target(m_preset.get(), address(1));
    target.compensateLowerNeighbour(address(0), 0.0);
    target.compensateHigherNeighbour(address(2), 0.0);
    for (const double omega : s_omegas)
        EXPECT_LE(std::abs(target.valueAt(omega) - band(500.0, 3000.0, omega)), 1e-12);
}

TEST_F(ChannelCrossoverTargetTest, higherNeighbourAndGlobalTarget)
{
    xfir(2)->child(u"frequency", 0)->setData(2000.0);
    ChannelCrossoverTarget target(m_preset.get(), address(1));
    target.compensateHigherNeighbour(address(2), 0.25);
    const auto global = std::make_shared<GainDelayPhaseFilter>(
        SamplingMetaData::standard(96000.0), 0.001, 0.5, 0.0);
    target.setGlobalTarget(global);
    for (const double omega : s_omegas) {
        SCOPED_TRACE(omega);
        const std::complex<double> own = band(500.0, 3000.0, omega);
        const double neighbour = std::abs(band(2000.0, 20000.0, omega));
        const double reference = std::abs(band(500.0, 20000.0, omega));
        const double magnitude = std::abs(own) + 0.25 * (reference - std::abs(own) - neighbour);
        const std::complex<double> expected
            = magnitude * std::polar(1.0, std::arg(own)) * global->valueAt(omega);
        EXPECT_LE(std::abs(target.valueAt(omega) - expected), 1e-12);
    }
}

TEST_F(ChannelCrossoverTargetTest, needsPresetOnlyWhileConfigured)
{
    ChannelCrossoverTarget target(m_preset.get(), address(1));
    const std::complex<double> before = target.valueAt(s_twoPi * 1000.0);
    m_preset.reset();
    EXPECT_EQ(target.valueAt(s_twoPi * 1000.0), before);
    EXPECT_THROW(target.compensateLowerNeighbour(address(0), 0.5), std::logic_error);
}

TEST_F(ChannelCrossoverTargetTest, missingItemFails)
{
    EXPECT_THROW(ChannelCrossoverTarget(m_preset.get(), address(3)), ChildNotFoundError);
    ChannelCrossoverTarget target(m_preset.get(), address(1));
    EXPECT_THROW(target.compensateHigherNeighbour(TIAddr{"device", "output", 2, "eq"}, 0.5),
                 ChildNotFoundError);
}

TEST_F(ChannelCrossoverTargetPlainTest, unknownCharacteristicIsButterworth)
{
    xfir(1)->child(u"characteristic", 0)->setData(5);
    xfir(1)->child(u"characteristic", 1)->setData(int(Characteristic::Butterworth));
    const ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    const ChannelCrossoverTarget target(m_preset.get(), address(1));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("warning Unknown filter type encountered: 5")))
        << log.lines().join(u'\n').toStdString();
    const SamplingMetaData grid = SamplingMetaData::standard(96000.0);
    const IirFilter highPass(500.0, Filtertype::HighPass, Characteristic::Butterworth, 4, grid);
    const IirFilter lowPass(3000.0, Filtertype::LowPass, Characteristic::Butterworth, 4, grid);
    for (const double omega : s_omegas) {
        SCOPED_TRACE(omega);
        EXPECT_LE(
            std::abs(target.valueAt(omega) - highPass.valueAt(omega) * lowPass.valueAt(omega)),
            1e-12);
    }
}
