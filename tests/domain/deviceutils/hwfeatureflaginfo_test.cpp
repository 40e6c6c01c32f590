#include <base/binary/daglobal/daglobalspecs.h>
#include <base/device/idtables.h>
#include <domain/deviceutils/hwfeatureflaginfo.h>

#include <gtest/gtest.h>

using Lzl::HwFeatureFlagInfo;
using Lzl::hwFeatureFlagInfo;

TEST(HwFeatureFlagInfo, bitsOfTheDspAmpPlatform)
{
    const HwFeatureFlagInfo expected[] = {
        {QStringLiteral("Dante"), true, true, true},
        {QStringLiteral("Dante5to8"), true, true, true},
        {QStringLiteral("Dante4ChSums"), false, true, true},
        {QStringLiteral("NoAES"), true, true, true},
        {QStringLiteral("NoAnalog"), true, true, true},
    };
    for (const auto type : {Lzk::DeviceTypes::DspAmp, Lzk::DeviceTypes::DspAmpController}) {
        for (int bit = 0; bit < 5; ++bit) {
            SCOPED_TRACE(bit);
            EXPECT_EQ(hwFeatureFlagInfo(type, bit), expected[bit]);
        }
        EXPECT_EQ(hwFeatureFlagInfo(type, 5), HwFeatureFlagInfo{});
        EXPECT_EQ(hwFeatureFlagInfo(type, -1), HwFeatureFlagInfo{});
    }
    EXPECT_EQ(hwFeatureFlagInfo(Lzk::DeviceTypes::Wbrn2, 0), HwFeatureFlagInfo{});
}

// Every bit a simulated device of the platform reports has a meaning.
TEST(HwFeatureFlagInfo, defaultFeaturesOfSimulatedDevicesAreNamed)
{
    const quint32 all = DAGlobalBin::defaultHwFeat(DAGlobalBin::SpecZarvo2025());
    ASSERT_EQ(all, 31u);
    for (int bit = 0; bit < 32; ++bit) {
        if (all & (1u << bit)) {
            EXPECT_FALSE(hwFeatureFlagInfo(Lzk::DeviceTypes::DspAmp, bit).name.isEmpty()) << bit;
        }
    }
}
