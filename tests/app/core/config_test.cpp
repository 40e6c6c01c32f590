#include <app/core/config.h>

#include <gtest/gtest.h>

TEST(Config, fileFiltersWithoutTranslatorAreDescriptionAndPattern)
{
    EXPECT_EQ(Config::deviceDefinitionFileFilter(), QStringLiteral("Device Definition Data (*.ddd)"));
    EXPECT_EQ(Config::powerAmpDefinitionFileFilter(),
              QStringLiteral("Power Amp Definition Data (*.padd)"));
    EXPECT_EQ(Config::Zud::speakerDefinitionFileFilter(),
              QStringLiteral("ZUD Speaker Definition (*.zsd)"));
}

TEST(Config, demoListsAndVendorRestrictionAreFilledBeforeMain)
{
    ASSERT_EQ(Config::DemoAmp2s.size(), 2);
    EXPECT_EQ(Config::DemoAmp2s[0].name, QStringLiteral("4C DSP Controller"));
    EXPECT_EQ(Config::DemoAmp2s[0].spec, (Lzk::DeviceSpecMini{Lzk::VendorId{1}, Lzk::DeviceTypeId{177}, {1}}));
    EXPECT_EQ(Config::DemoAmp2s[1].spec, (Lzk::DeviceSpecMini{Lzk::VendorId{1}, Lzk::DeviceTypeId{176}, {1}}));
    EXPECT_TRUE(Config::DemoCusCons.isEmpty());
    EXPECT_TRUE(Config::RestrictToVendorIds.isEmpty());
    ASSERT_EQ(Config::Zub::SupportedDeviceTypes.size(), 3);
    EXPECT_EQ(Config::Zub::SupportedDeviceTypes[2],
              (Lzk::DeviceSpecMini{Lzk::VendorId{1}, Lzk::DeviceTypeId{176}, {256}}));
}
