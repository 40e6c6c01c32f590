#include <base/config/modelconfigrepo.h>
#include <base/hardware/amplifiercharacteristic.h>
#include <domain/presetcontexts/globalpresetcontext.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/support/qstringprinter.h>
#include <tests/testdata.h>

namespace {

using Lzk::DeviceSpecMini;
using Lzk::DeviceTypeId;
using Lzk::TIAddr;
using Lzk::VendorId;

const DeviceSpecMini model7{VendorId{4}, DeviceTypeId{176}, {7}};
const DeviceSpecMini model8{VendorId{4}, DeviceTypeId{176}, {8}};
const DeviceSpecMini unlisted{VendorId{4}, DeviceTypeId{176}, {9}};

class GlobalPresetContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_repo.addModelInfoFromFile(testDataDir() + QStringLiteral("/model_config.json"));
    }

    static TIAddr channelValue(int amp, int channel, const char *tag)
    {
        return TIAddr{"context", "amp-ref", amp, "amp-channel", channel, tag};
    }

    static const Lzk::AmplifierCharacteristic &amp176()
    {
        static const Lzk::AmplifierCharacteristic amp(DeviceTypeId{176},
                                                      Lzk::ExtendedBridgingMode{});
        return amp;
    }

    Lzk::ModelConfigRepo m_repo;
};

TEST_F(GlobalPresetContextTest, newIdentityAnnouncesTypeBeforeLevel)
{
    struct Case
    {
        const char *what;
        DeviceSpecMini from;
        DeviceSpecMini to;
        QStringList announced;
    };
    const QString type = QStringLiteral("/context[0]/device-type-id[0]");
    const QString adc = QStringLiteral("/context[0]/adc-in-dbu[0]");
    const Case cases[] = {
        {"model ids only", model7, model8, {adc}},
        {"device type", model7, DeviceSpecMini{VendorId{4}, DeviceTypeId{177}, {7}}, {type, adc}},
        {"vendor only", model7, DeviceSpecMini{VendorId{5}, DeviceTypeId{176}, {7}}, {adc}},
        {"the same again", model7, model7, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Lzl::GlobalPresetContext context(&m_repo);
        context.setDeviceSpecMini(c.from);
        QSignalSpy spy(&context, &Lzk::PresetContext::valueChanged);
        context.setDeviceSpecMini(c.to);
        QStringList announced;
        for (const QList<QVariant> &args : std::as_const(spy))
            announced << args.at(0).value<TIAddr>().toString();
        EXPECT_EQ(announced.join(u' '), c.announced.join(u' '));
        EXPECT_EQ(context.deviceSpecMini(), c.to);
    }
}

TEST_F(GlobalPresetContextTest, readsModelValuesWithTheCharacteristicAsFallback)
{
    Lzl::GlobalPresetContext context(&m_repo);
    EXPECT_EQ(context.deviceSpecMini(), DeviceSpecMini());
    context.setDeviceSpecMini(model7);
    EXPECT_EQ(context.readValue(Lzl::GlobalPresetContext::deviceTypeIdAddr()).toInt(), 176);
    EXPECT_DOUBLE_EQ(context.readValue(Lzl::GlobalPresetContext::adcInDbuAddr()).toDouble(), 21.5);
    EXPECT_DOUBLE_EQ(context.readValue(channelValue(2, 1, "extgain")).toDouble(), 31.5);
    EXPECT_DOUBLE_EQ(context.readValue(channelValue(2, 0, "dac-out-dbu")).toDouble(), 9.0);

    // Model 8 has amplifier 2 with one channel only; an unlisted model has no entry at all.
    struct Case
    {
        DeviceSpecMini spec;
        TIAddr address;
        double expected;
    };
    const Case fallbacks[] = {
        {model8, channelValue(2, 1, "extgain"), amp176().voltageGain_dB(0)},
        {model8, channelValue(2, 1, "dac-out-dbu"), amp176().dacOut_dBu(0)},
        {model8, Lzl::GlobalPresetContext::adcInDbuAddr(), amp176().adcInDefault_dBu()},
        {unlisted, channelValue(2, 0, "extgain"), amp176().voltageGain_dB(0)},
    };
    for (const Case &c : fallbacks) {
        SCOPED_TRACE(c.address.toString().toStdString());
        context.setDeviceSpecMini(c.spec);
        EXPECT_DOUBLE_EQ(context.readValue(c.address).toDouble(), c.expected);
    }
    context.setDeviceSpecMini(model8);
    EXPECT_DOUBLE_EQ(context.readValue(channelValue(2, 0, "extgain")).toDouble(), 28.0);
}

TEST_F(GlobalPresetContextTest, reportsOnlyTypeAndLevelAddresses)
{
    Lzl::GlobalPresetContext context(&m_repo);
    context.setDeviceSpecMini(model7);
    EXPECT_TRUE(context.hasAddress(Lzl::GlobalPresetContext::deviceTypeIdAddr()));
    EXPECT_TRUE(context.hasAddress(Lzl::GlobalPresetContext::adcInDbuAddr()));
    EXPECT_FALSE(context.hasAddress(channelValue(2, 1, "extgain")));
    EXPECT_FALSE(context.hasAddress(TIAddr{"context", "device-type-id", 1}));
    EXPECT_FALSE(context.readValue(TIAddr{"context", "base-preset"}).isValid());
    EXPECT_FALSE(context.readValue(TIAddr{}).isValid());

    // Without repository every model value falls back.
    Lzl::GlobalPresetContext bare(nullptr);
    bare.setDeviceSpecMini(model7);
    EXPECT_DOUBLE_EQ(bare.readValue(channelValue(2, 1, "extgain")).toDouble(),
                     amp176().voltageGain_dB(0));
    EXPECT_DOUBLE_EQ(bare.readValue(Lzl::GlobalPresetContext::adcInDbuAddr()).toDouble(),
                     amp176().adcInDefault_dBu());
}

} // namespace
