#include <base/binary/jx/jxpresetcontext.h>
#include <base/presettree/tiaddr.h>

#include <gtest/gtest.h>

using JxBin::PresetContext;
using Lzk::TIAddr;

TEST(JxPresetContext, answersItsFourAddresses)
{
    PresetContext context(Lzk::DeviceTypeId{273});
    EXPECT_EQ(context.readValue(TIAddr{"context", "device-type-id"}).toInt(), 273);
    EXPECT_EQ(context.readValue(TIAddr{"context", "out-division"}).value<QList<int>>(),
              QList<int>());
    EXPECT_DOUBLE_EQ(context.readValue(TIAddr{"context", "adc-in-dbu"}).toDouble(), 28.15);
    const auto *characteristic = context.readValue(TIAddr{"context", "amplifier-characteristic"})
                                     .value<const Lzk::AmplifierCharacteristic *>();
    EXPECT_EQ(characteristic, &context.amplifierCharacteristic);

    context.outDivision = {3, 5};
    context.adcInDbu = 6.0;
    EXPECT_EQ(context.readValue(TIAddr{"context", "out-division"}).value<QList<int>>(),
              QList<int>({3, 5}));
    EXPECT_DOUBLE_EQ(context.readValue(TIAddr{"context", "adc-in-dbu"}).toDouble(), 6.0);

    PresetContext unlisted(Lzk::DeviceTypeId{31000});
    EXPECT_DOUBLE_EQ(unlisted.readValue(TIAddr{"context", "adc-in-dbu"}).toDouble(), 22.88);
    EXPECT_EQ(unlisted.deviceSpecMini().vendorId, Lzk::VendorId{255});
}

TEST(JxPresetContext, refusesEveryOtherAddress)
{
    const PresetContext context(Lzk::DeviceTypeId{257});
    const TIAddr known[] = {TIAddr{"context", "amplifier-characteristic"},
                            TIAddr{"context", "device-type-id"},
                            TIAddr{"context", "out-division"},
                            TIAddr{"context", "adc-in-dbu"}};
    for (const TIAddr &address : known)
        EXPECT_TRUE(context.hasAddress(address)) << address.toString().toStdString();
    const TIAddr unknown[] = {TIAddr{"context", "out-division", 1},
                              TIAddr{"context", 1, "out-division"},
                              TIAddr{"context"},
                              TIAddr{"context", "Out-Division"},
                              TIAddr{"device", "out-division"},
                              TIAddr{"context", "out-division", "x"},
                              TIAddr{"context", "base-preset"}};
    for (const TIAddr &address : unknown) {
        SCOPED_TRACE(address.toString().toStdString());
        EXPECT_FALSE(context.hasAddress(address));
        EXPECT_FALSE(context.readValue(address).isValid());
    }
}
