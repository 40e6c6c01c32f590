#include "dsppresetdescription.h"

#include <base/presetdsp/presetfilters.h>
#include <base/presettree/treeitemerror.h>

#include <tests/testdata.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Lzk;

namespace {

class PresetFiltersTest : public ::testing::Test
{
public:
    PresetFiltersTest()
        : m_description(makeDspPresetDescription())
        , m_preset(m_description.get())
    {}

    TreeItem *device() const { return m_preset.deviceItem(); }
    TreeItem *output() const { return device()->child(u"output", 0); }
    void setSamplerate(int hz) { device()->createChild(u"samplerate")->setData(hz); }
    template <typename T> void setChannelValue(const char *tag, T value)
    {
        TreeItem *item = output()->childOrNull(QString::fromUtf8(tag), 0);
        if (!item)
            item = output()->createChild(QString::fromUtf8(tag));
        item->setData(value);
    }

    // The channel of the response fixture: two active EQs and an inactive one, an active
    // high and low pass and an inactive filter, 96 samples, -6 dB, polarity inverted.
    void buildFixtureChannel()
    {
        setSamplerate(48000);
        addEq(output(), int(Eqtype::Bell), 1000.0, 6.0, 1.4, true);
        addEq(output(), int(Eqtype::Bell), 5000.0, -12.0, 4.0, false);
        addEq(output(), int(Eqtype::LowShelf12), 120.0, -3.0, 0.7, true);
        addFilter(
            output(), int(Filtertype::HighPass), 80.0, int(Characteristic::LinkwitzRiley), 4, true);
        addFilter(output(), int(Filtertype::LowPass), 200.0, int(Characteristic::Bessel), 2, false);
        addFilter(
            output(), int(Filtertype::LowPass), 12000.0, int(Characteristic::Butterworth), 3, true);
        setChannelValue("delay", 96);
        setChannelValue("gain", -6.0);
        setChannelValue("phase-inversion", true);
    }

    std::unique_ptr<PresetDescription> m_description;
    DPreset m_preset;
};

} // namespace

TEST_F(PresetFiltersTest, readSamplerate)
{
    EXPECT_DOUBLE_EQ(readSamplerate(nullptr), 48000.0);
    EXPECT_DOUBLE_EQ(readSamplerate(&m_preset), 48000.0);
    setSamplerate(96000);
    EXPECT_DOUBLE_EQ(readSamplerate(&m_preset), 96000.0);
}

TEST_F(PresetFiltersTest, channelResponseMatchesFixture)
{
    buildFixtureChannel();
    const auto chain = buildFilterForChannel(output(), readSamplerate(&m_preset));
    EXPECT_EQ(chain->samplingMetaData(), SamplingMetaData::standard(48000.0));
    EXPECT_DOUBLE_EQ(chain->delayIntroduced(), 0.002);

    QFile file(testDataDir() + QStringLiteral("/channel_response.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.readLine();
    int rows = 0;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(u',');
        ASSERT_EQ(fields.size(), 3);
        const double frequencyHz = fields.at(0).toDouble();
        const std::complex<double> expected(fields.at(1).toDouble(), fields.at(2).toDouble());
        SCOPED_TRACE(frequencyHz);
        const std::complex<double> actual = chain->valueAt(2.0 * std::numbers::pi * frequencyHz);
        EXPECT_LE(std::abs(actual - expected), 1e-9 * std::abs(expected));
        ++rows;
    }
    EXPECT_EQ(rows, 40);
}

TEST_F(PresetFiltersTest, channelChainHoldsActiveMembersInOrder)
{
    buildFixtureChannel();
    // Members are built at the preset's rate although the chain keeps the 48 kHz grid.
    device()->child(u"samplerate", 0)->setData(96000);
    const auto chain = buildFilterForChannel(output(), readSamplerate(&m_preset));
    ASSERT_EQ(chain->filters.size(), 5u);
    EXPECT_EQ(chain->samplingMetaData(), SamplingMetaData::standard(48000.0));

    const auto *bell = dynamic_cast<const BiquadFilter *>(chain->filters.at(0).get());
    const auto *shelf = dynamic_cast<const BiquadFilter *>(chain->filters.at(1).get());
    const auto *highPass = dynamic_cast<const IirFilter *>(chain->filters.at(2).get());
    const auto *lowPass = dynamic_cast<const IirFilter *>(chain->filters.at(3).get());
    const auto *last = dynamic_cast<const GainDelayPhaseFilter *>(chain->filters.at(4).get());
    ASSERT_TRUE(bell && shelf && highPass && lowPass && last);
    EXPECT_EQ(bell->param(), (BiquadParam{1000.0, Eqtype::Bell, 1.4, 6.0}));
    EXPECT_EQ(shelf->param(), (BiquadParam{120.0, Eqtype::LowShelf12, 0.7, -3.0}));
    EXPECT_EQ(highPass->filtertype(), Filtertype::HighPass);
    EXPECT_EQ(highPass->characteristic(), Characteristic::LinkwitzRiley);
    EXPECT_EQ(highPass->order(), 4);
    EXPECT_DOUBLE_EQ(highPass->frequency(), 80.0);
    EXPECT_EQ(lowPass->characteristic(), Characteristic::Butterworth);
    EXPECT_EQ(lowPass->order(), 3);
    for (const auto &member : chain->filters)
        EXPECT_EQ(member->samplingMetaData(), SamplingMetaData::standard(96000.0));
    EXPECT_DOUBLE_EQ(last->delay, 96.0 / 96000.0);
    EXPECT_DOUBLE_EQ(last->gain, std::pow(10.0, -0.3));
    EXPECT_DOUBLE_EQ(last->phase, std::numbers::pi);
}

TEST_F(PresetFiltersTest, gainDelayPhaseFromChannelChildren)
{
    const struct Case
    {
        const char *name;
        std::function<void(PresetFiltersTest &)> set;
        double delay;
        double gain;
        double phase;
    } cases[] = {
        {"nothing", [](PresetFiltersTest &) {}, 0.0, 1.0, 0.0},
        {"samples",
         [](PresetFiltersTest &t) {
             t.setChannelValue("delay", 480);
             t.setChannelValue("gain", 6.0);
             t.setChannelValue("phase-inversion", false);
         },
         0.01,
         std::pow(10.0, 0.3),
         0.0},
        {"millimetres",
         [](PresetFiltersTest &t) {
             TreeItem *d = t.output()->createChild(u"delay-with-unit");
             d->setChildData(u"delay-num", 343.214622682568);
             d->setChildData(u"delay-unit", 1);
         },
         0.001,
         1.0,
         0.0},
        {"milliseconds",
         [](PresetFiltersTest &t) {
             TreeItem *d = t.output()->createChild(u"delay-with-unit");
             d->setChildData(u"delay-num", 2.0);
             d->setChildData(u"delay-unit", 0);
             t.setChannelValue("phase-inversion", true);
         },
         0.002,
         1.0,
         std::numbers::pi},
        {"samples before unit",
         [](PresetFiltersTest &t) {
             t.setChannelValue("delay", 48);
             t.output()->createChild(u"delay-with-unit")->setChildData(u"delay-num", 2.0);
         },
         0.001,
         1.0,
         0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PresetFiltersTest &self = *this;
        self.output()->removeAllChildrenWithTag(u"delay");
        self.output()->removeAllChildrenWithTag(u"delay-with-unit");
        self.output()->removeAllChildrenWithTag(u"gain");
        self.output()->removeAllChildrenWithTag(u"phase-inversion");
        c.set(self);
        const auto filter = buildGainDelayPhaseFilterFromItem(output(), 48000.0);
        EXPECT_EQ(filter->samplingMetaData(), SamplingMetaData::standard(48000.0));
        // delay-num lies on a grid of 1e-6 mm.
        EXPECT_NEAR(filter->delay, c.delay, 1e-11);
        EXPECT_NEAR(filter->gain, c.gain, 1e-15);
        EXPECT_DOUBLE_EQ(filter->phase, c.phase);
    }
}

TEST_F(PresetFiltersTest, inactiveItemIsBypassOnStandardGrid)
{
    TreeItem *eq = addEq(output(), int(Eqtype::Bell), 1000.0, 6.0, 1.4, false);
    const auto bypass = buildFilterFromItem(eq, 96000.0);
    ASSERT_NE(dynamic_cast<const BypassFilter *>(bypass.get()), nullptr);
    EXPECT_EQ(bypass->samplingMetaData(), SamplingMetaData::standard(48000.0));
    for (const std::complex<float> &v : bypass->getVector())
        ASSERT_EQ(v, std::complex<float>(1.0f, 0.0f));

    eq->setChildData(u"active", true);
    const auto biquad = buildFilterFromItem(eq, 96000.0);
    ASSERT_NE(dynamic_cast<const BiquadFilter *>(biquad.get()), nullptr);
    EXPECT_EQ(biquad->samplingMetaData(), SamplingMetaData::standard(96000.0));

    TreeItem *filter = addFilter(output(), 0, 500.0, int(Characteristic::Critical), 5, true);
    const auto iir = buildFilterFromItem(filter, 44100.0);
    const auto *asIir = dynamic_cast<const IirFilter *>(iir.get());
    ASSERT_NE(asIir, nullptr);
    EXPECT_EQ(asIir->characteristic(), Characteristic::Critical);
    EXPECT_EQ(asIir->sections().size(), 3u);
}

TEST(PresetFilters, missingChildFails)
{
    // An EQ item without "quality" and a channel item whose EQ lacks "active".
    TreeItemDescription eqDescription(QStringLiteral("Eq"), QStringLiteral("eq"), QMetaType::Void);
    TreeItemDescription eqtype(QStringLiteral("eqtype"), QStringLiteral("eqtype"), QMetaType::Int);
    TreeItemDescription frequency(
        QStringLiteral("frequency"), QStringLiteral("frequency"), QMetaType::Double);
    TreeItemDescription gain(QStringLiteral("gain"), QStringLiteral("gain"), QMetaType::Double);
    for (const TreeItemDescription *child : {&eqtype, &frequency, &gain})
        eqDescription.addChildItem(child, 1, 1);
    TreeItemDescription channel(
        QStringLiteral("Output"), QStringLiteral("output"), QMetaType::Void);
    channel.addChildItem(&eqDescription, 1, 1);
    TreeItem item(&channel, true, nullptr);

    EXPECT_THROW(buildFilterFromEqItem(item.child(u"eq", 0), 48000.0), ChildNotFoundError);
    EXPECT_THROW(buildFilterFromItem(item.child(u"eq", 0), 48000.0), ChildNotFoundError);
    EXPECT_THROW(buildFilterForChannel(&item, 48000.0), ChildNotFoundError);
}

TEST_F(PresetFiltersTest, writtenFiltersReadBackEqual)
{
    TreeItem *eq = addEq(output(), int(Eqtype::LowPass6), 100.0, 0.0, 0.7, false);
    const BiquadFilter biquad(BiquadParam{3150.5, Eqtype::HighShelf12, 2.25, -7.5},
                              SamplingMetaData::standard(96000.0),
                              BiquadFilter::DefaultCoeffs);
    writeBiquadFilterToItem(&biquad, eq);
    EXPECT_TRUE(eq->childData(u"active", 0).toBool());
    const auto readBiquad = buildFilterFromEqItem(eq, 96000.0);
    EXPECT_EQ(readBiquad->param(), biquad.param());
    EXPECT_EQ(readBiquad->coeffs(), biquad.coeffs());

    TreeItem *filter = addFilter(output(), 0, 100.0, 0, 1, false);
    const IirFilter iir(2500.0,
                        Filtertype::HighPass,
                        Characteristic::LinkwitzRiley,
                        8,
                        SamplingMetaData::standard(48000.0));
    writeIirFilterToItem(&iir, filter);
    EXPECT_TRUE(filter->childData(u"active", 0).toBool());
    const auto readIir = buildFilterFromFilterItem(filter, 48000.0);
    EXPECT_DOUBLE_EQ(readIir->frequency(), 2500.0);
    EXPECT_EQ(readIir->filtertype(), Filtertype::HighPass);
    EXPECT_EQ(readIir->characteristic(), Characteristic::LinkwitzRiley);
    EXPECT_EQ(readIir->order(), 8);
    EXPECT_EQ(readIir->coeffs(), iir.coeffs());
}

TEST_F(PresetFiltersTest, firCoefficientsRoundTripThroughItem)
{
    const SamplingMetaData grid = SamplingMetaData::standard(48000.0);
    TreeItem *item = output()->createChild(u"fir");
    const struct Case
    {
        const char *name;
        std::vector<float> taps;
        QList<float> stored;
        std::vector<float> readBack;
    } cases[] = {
        {"three taps", {1.0f, 2.0f, 3.0f}, {3.0f, 2.0f, 1.0f}, {1.0f, 2.0f, 3.0f}},
        // A single tap other than the unit impulse must not turn into the bypass.
        {"one tap", {0.5f}, {0.5f}, {0.5f}},
        {"unit impulse", {1.0f}, {}, {1.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto filter = FirFilter::fromFirCoeffs(
            c.taps, grid, FirFilter::PhaseCharacteristic::LinearPhase, {});
        setItemCoeffsFromFirFilter(filter.get(), item);
        EXPECT_EQ(item->value().value<QList<float>>(), c.stored);
        const auto read
            = buildFirFilterFromCoeffsItem(item, grid, FirFilter::PhaseCharacteristic::LinearPhase);
        EXPECT_EQ(read->getFirCoeffs(), c.readBack);
        EXPECT_EQ(read->samplingMetaData(), grid);
    }

    item->setData(QVariant::fromValue(QList<float>{4.0f}));
    setItemCoeffsFromFirFilter(nullptr, item);
    EXPECT_TRUE(item->value().value<QList<float>>().isEmpty());

    // The phase decides the latency of what is read.
    item->setData(QVariant::fromValue(QList<float>{0.0f, 0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(buildFirFilterFromCoeffsItem(item, grid, FirFilter::PhaseCharacteristic::LinearPhase)
                  ->latency(),
              2);
    EXPECT_EQ(buildFirFilterFromCoeffsItem(item, grid, FirFilter::PhaseCharacteristic::MinimumPhase)
                  ->latency(),
              0);
}
