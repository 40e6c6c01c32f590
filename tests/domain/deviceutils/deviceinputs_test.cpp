#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/device/idtables.h>
#include <base/device/tdevicedata.h>
#include <domain/deviceutils/deviceinputs.h>

#include <gtest/gtest.h>

#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/support/logcapture.h>

namespace {

using Lzk::Inputtype;
using Lzk::UserInputType;

Lzk::DeviceData deviceData(int type, quint32 hardwareFeatures = 0)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = quint16(type);
    record.hardwareFeatures = hardwareFeatures;
    return Lzk::DeviceData(record);
}

// A first component's extension block holding the given records.
Lzk::DeviceDataExtension extensionOf(const QByteArray &records)
{
    return Lzk::DeviceDataExtension({records});
}

std::unique_ptr<ZkTest::WireDevice> deviceWith(const Lzk::DeviceDataExtension &extension)
{
    auto device = std::make_unique<ZkTest::WireDevice>(nullptr, Lzk::ConnectionInfo(), 1);
    device->setExtension(extension);
    return device;
}

TEST(DeviceInputs, activeInputIsByteTwoOfTheInputSelectRecord)
{
    struct Case
    {
        const char *what;
        QByteArray block;
        UserInputType expected;
    };
    const Case cases[] = {
        {"no extension", {}, UserInputType::Off},
        {"other records only", QByteArray::fromHex("0306e40201 00"), UserInputType::Off},
        {"input select after another record",
         QByteArray::fromHex("030600000000 010305"),
         UserInputType::AnalogSum},
        {"zero length is no record", QByteArray::fromHex("0100 05"), UserInputType::Off},
        {"value above the table passes through", QByteArray::fromHex("01030c"), UserInputType(12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto device
            = deviceWith(c.block.isNull() ? Lzk::DeviceDataExtension() : extensionOf(c.block));
        EXPECT_EQ(Lzl::activeInputIdForDevice(device.get()), c.expected);
    }
    EXPECT_EQ(Lzl::activeInputIdForDevice(nullptr), UserInputType::Off);
}

class MasterGain : public ShippedRepoTest
{
protected:
    static const Lzk::PresetDescription *userDescription()
    {
        return s_repo->configByPresetTypeId(Lzk::PresetTypes::ZprUser);
    }
};

TEST_F(MasterGain, decodesGainThroughTheItemTypeAndMuteFromBitZero)
{
    struct Case
    {
        const char *record;
        Lzl::GainAndMute expected;
    };
    // The gain item stores dB * 10 + 800, little-endian; other bits of byte 4 do not mute.
    const Case cases[] = {
        {"0306 e402 01 00", {-6.0, true}},
        {"0306 2003 fe 00", {0.0, false}},
        {"0306 e803 00 00", {20.0, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        const auto device = deviceWith(extensionOf(QByteArray::fromHex(c.record)));
        EXPECT_EQ(Lzl::gainAndMuteForDevice(device.get(), userDescription()), c.expected);
    }
}

TEST_F(MasterGain, missingRecordOrDeviceGivesUnmutedZeroDecibels)
{
    const auto device = deviceWith(extensionOf(QByteArray::fromHex("010301")));
    device->setDeviceData(deviceData(130));
    ZkTest::LogCapture log;
    EXPECT_EQ(Lzl::gainAndMuteForDevice(device.get(), userDescription()), Lzl::GainAndMute{});
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().startsWith(
        QStringLiteral("Received no Master Gain Extension from device")));
    EXPECT_TRUE(log.warnings().first().endsWith(QStringLiteral("Assuming defaults.")));

    EXPECT_EQ(Lzl::gainAndMuteForDevice(nullptr, userDescription()), Lzl::GainAndMute{});
}

TEST(DeviceInputs, supportedInputTypesByDeviceTypeAndFeatureBits)
{
    using It = Inputtype;
    struct Case
    {
        int type;
        quint32 features;
        QList<It> expected;
    };
    const Case cases[] = {
        {64,
         0,
         {It::Analog1,
          It::Analog2,
          It::AnalogSum,
          It::Dante1,
          It::Dante2,
          It::DanteSum12,
          It::Dante3,
          It::Dante4,
          It::DanteSum34,
          It::Off}},
        {72, 0xFFFF, {It::User1}},
        {134, 0, {It::User1}},
        // No analog, no AES, no Dante.
        {176, 0x18, {It::Off}},
        {177,
         0x1F,
         {It::Off,
          It::Dante1,
          It::Dante2,
          It::DanteSum12,
          It::Dante3,
          It::Dante4,
          It::DanteSum34,
          It::Dante5,
          It::Dante6,
          It::DanteSum56,
          It::Dante7,
          It::Dante8,
          It::DanteSum78,
          It::DanteSum1234,
          It::DanteSum5678}},
        {176,
         0x04,
         {It::Off,
          It::Analog1,
          It::Analog2,
          It::AnalogSum,
          It::Analog3,
          It::Analog4,
          It::AnalogSum34,
          It::Aes1,
          It::Aes2,
          It::AesSum,
          It::Aes3,
          It::Aes4,
          It::AesSum34,
          It::DanteSum1234,
          It::DanteSum5678}},
        {273, 0x000, {}},
        {273,
         0x1C1,
         {It::Analog1,
          It::Analog2,
          It::AnalogSum,
          It::Toslink1,
          It::Toslink2,
          It::ToslinkSum12,
          It::Hdmi1,
          It::Hdmi2,
          It::HdmiSum12}},
        {273, 0x006, {It::Aes1, It::Aes2, It::AesSum, It::Dante1, It::Dante2, It::DanteSum12}},
        {130, 0x00, {It::User1, It::User2, It::UserSum}},
        {130, 0x09, {It::User1, It::User2, It::UserSum, It::Analog1, It::Analog2, It::AnalogSum}},
        {130,
         0x0E,
         {It::User1,
          It::User2,
          It::UserSum,
          It::AnalogDrc,
          It::Aes1,
          It::Aes2,
          It::AesSum,
          It::Dante1,
          It::Dante2,
          It::DanteSum12,
          It::Dante3,
          It::Dante4,
          It::DanteSum34}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " features 0x" << std::hex << c.features);
        EXPECT_EQ(Lzl::supportedInputTypes(deviceData(c.type, c.features)), c.expected);
    }
}

} // namespace
