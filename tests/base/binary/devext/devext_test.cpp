#include "../../presettree/shippeddescription.h"
#include <tests/support/logcapture.h>

#include <base/binary/devext/inputselectplus.h>
#include <base/binary/devext/pilottone.h>
#include <base/core/littleendian.h>
#include <base/core/recordcodec.h>
#include <base/device/devicedataextension.h>
#include <base/presettree/presetdescription.h>

#include <gtest/gtest.h>

using namespace Lzk;
using Switch = InputSelectPlus::AesSpdifSwitch;

namespace {

// Gains and thresholds convert through the items of a working preset's definition.
class DeviceDataExtensionItems : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_description = readShippedDescription("dsp.zkx").release(); }
    static void TearDownTestSuite()
    {
        delete s_description;
        s_description = nullptr;
    }

    // A level as the record holds it: gain raw, flags, input type, threshold raw.
    static QByteArray level(quint16 gain, quint16 flags, quint8 type, quint16 threshold)
    {
        QByteArray bytes(8, '\0');
        storeLe(bytes.data(), gain);
        storeLe(bytes.data() + 2, flags);
        bytes[4] = char(type);
        storeLe(bytes.data() + 6, threshold);
        return bytes;
    }
    static DeviceDataExtension component0(const QByteArray &block)
    {
        return DeviceDataExtension({block, QByteArray::fromHex("0803ff")});
    }

    static inline PresetDescription *s_description = nullptr;
};

TEST_F(DeviceDataExtensionItems, inputSelectLevelsAreCompactedAndRebuilt)
{
    // Levels 0 and 2 present, 1 absent, behind an unrelated item.
    QByteArray item = QByteArray::fromHex("0842") + level(1200, 1, 3, 9000) + level(5, 0, 4, 5)
                      + level(1000, 3, 7, 10100) + QByteArray(5 * 8, '\0');
    const InputSelectPlus select = InputSelectPlus::fromDeviceDataExtension(
        component0(QByteArray::fromHex("0903aa") + item));
    ASSERT_EQ(select.nLevels(), 2);
    EXPECT_EQ(select.inputtypes(), (QList<Inputtype>{Inputtype::Analog1, Inputtype::Aes1}));
    EXPECT_DOUBLE_EQ(select.gain(*s_description, 0), 0.0);
    EXPECT_DOUBLE_EQ(select.threshold(*s_description, 0), -100.0);
    EXPECT_DOUBLE_EQ(select.gain(*s_description, 1), -20.0);
    EXPECT_DOUBLE_EQ(select.threshold(*s_description, 1), 10.0);
    EXPECT_EQ(select.aesSpdifSwitch(0), Switch::Aes);
    EXPECT_EQ(select.aesSpdifSwitch(1), Switch::Spdif);

    const QByteArray rebuilt = select.buildDeviceDataExt();
    EXPECT_EQ(rebuilt.toHex(),
              (QByteArray::fromHex("0842") + level(1200, 1, 3, 9000) + level(1000, 3, 7, 10100)
               + QByteArray(6 * 8, '\0'))
                  .toHex());
}

TEST_F(DeviceDataExtensionItems, shortOrMissingItemsGiveWhatWasCopied)
{
    // One level in an item of ten bytes; the other seven read as absent.
    const QByteArray oneLevel = QByteArray::fromHex("080a") + level(1200, 1, 10, 10000);
    EXPECT_EQ(InputSelectPlus::fromDeviceDataExtension(component0(oneLevel)).inputtypes(),
              QList<Inputtype>{Inputtype::Dante1});
    struct Case
    {
        const char *what;
        QByteArray block;
    };
    const Case cases[] = {
        {"size 0 first", QByteArray::fromHex("0000") + oneLevel},
        {"past the end", QByteArray::fromHex("0842") + level(1200, 1, 3, 0)},
        {"two bytes", QByteArray::fromHex("0802")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InputSelectPlus::fromDeviceDataExtension(component0(c.block)).nLevels(), 0);
    }
    EXPECT_EQ(InputSelectPlus::fromDeviceDataExtension(DeviceDataExtension()).nLevels(), 0);
    const PilotTone none = PilotTone::fromDeviceDataExtension(DeviceDataExtension());
    EXPECT_EQ(none.buildDeviceDataExt(), QByteArray::fromHex("0d12") + QByteArray(16, '\0'));
}

TEST_F(DeviceDataExtensionItems, addedLevelsGoThroughTheGainItemOfTheirInput)
{
    InputSelectPlus select;
    select.addPrioLevel(Inputtype::Dante1, 0.0, -100.0, *s_description, Switch::Aes);
    select.addPrioLevel(Inputtype::Dante5, -10.0, 0.0, *s_description, Switch::Spdif);
    select.addPrioLevel(Inputtype::Aes2, -30.0, 1.5, *s_description, Switch::Aes);
    for (int i = 0; i < 6; ++i)
        select.addPrioLevel(Inputtype::Analog1, -1.0 * i, -50, *s_description, Switch::Aes);
    EXPECT_EQ(select.nLevels(), 9);
    const QByteArray record = select.buildDeviceDataExt();
    ASSERT_EQ(record.size(), 66);
    EXPECT_EQ(record.mid(2, 8).toHex(), level(1200, 1, 10, 9000).toHex());
    EXPECT_EQ(record.mid(10, 8).toHex(), level(1100, 3, 32, 10000).toHex()); // analog-gain
    EXPECT_EQ(record.mid(18, 8).toHex(), level(900, 1, 8, 10015).toHex());
    // Only eight levels reach the record: the ninth (gain -5 dB) is left out.
    EXPECT_EQ(loadLe<quint16>(record.constData() + 2 + 7 * 8), 1200 - 40);
    EXPECT_EQ(InputSelectPlus(*readRecord<tDeviceDataInputSelectPlusExtension>(record)).nLevels(),
              8);
}

TEST_F(DeviceDataExtensionItems, pilotToneEntries)
{
    PilotTone tones;
    tones.set(*s_description, PilotTone::Inputtype::Analog, true, 19000.0, -10.0);
    tones.set(*s_description, PilotTone::Inputtype::Dante, false, 20.5, -40.9);
    const QByteArray item = tones.buildDeviceDataExt();
    EXPECT_EQ(item.toHex(),
              QByteArray("0d12"
                         "70940a01"
                         "00000000"
                         "29002800"
                         "00000000"));

    const PilotTone back = PilotTone::fromDeviceDataExtension(component0(item));
    EXPECT_TRUE(back.isActive(PilotTone::Inputtype::Analog));
    EXPECT_FALSE(back.isActive(PilotTone::Inputtype::Aes));
    EXPECT_DOUBLE_EQ(back.freq(*s_description, PilotTone::Inputtype::Analog), 19000.0);
    EXPECT_DOUBLE_EQ(back.threshold(PilotTone::Inputtype::Analog), -10.0);
    EXPECT_DOUBLE_EQ(back.threshold(PilotTone::Inputtype::Dante), -40.0);

    // Other flag bits survive a change of the active bit.
    QByteArray flagged = item;
    flagged[2 + 3] = char(0x81);
    PilotTone kept = PilotTone::fromDeviceDataExtension(component0(flagged));
    kept.set(*s_description, PilotTone::Inputtype::Analog, false, 19000.0, -10.0);
    EXPECT_EQ(quint8(kept.buildDeviceDataExt().at(2 + 3)), 0x80);
}

TEST_F(DeviceDataExtensionItems, valuesBeyondTheirFieldsAreClampedWithAWarning)
{
    ZkTest::LogCapture capture;
    PilotTone tones;
    tones.set(*s_description, PilotTone::Inputtype::Aes, true, 1000.0, 6.0);
    EXPECT_DOUBLE_EQ(tones.threshold(PilotTone::Inputtype::Aes), 0.0);
    tones.set(*s_description, PilotTone::Inputtype::Aes, true, 1000.0, -300.0);
    EXPECT_DOUBLE_EQ(tones.threshold(PilotTone::Inputtype::Aes), -255.0);
    InputSelectPlus select;
    select.addPrioLevel(Inputtype::Aes1, -130.0, 0.0, *s_description, Switch::Aes);
    EXPECT_EQ(loadLe<quint16>(select.buildDeviceDataExt().constData() + 2), 0);
    ASSERT_EQ(capture.warnings().size(), 3);
    EXPECT_TRUE(capture.warnings().at(2).contains("\"aes-gain\""));
}

} // namespace
