#include <base/device/deviceenums.h>
#include <base/device/deviceids.h>
#include <base/device/modelinfo.h>

#include <gtest/gtest.h>

#include <QDebug>

using namespace Lzk;

namespace {

template <typename T> QString debugText(const T &value)
{
    QString text;
    QDebug(&text) << value;
    return text.trimmed();
}

} // namespace

TEST(DeviceIds, vendorIdText)
{
    EXPECT_EQ(vendorIdToString(VendorId{1}), QStringLiteral("0x01"));
    EXPECT_EQ(vendorIdToString(VendorId{255}), QStringLiteral("0xff"));
    EXPECT_EQ(debugText(VendorId{1}), QStringLiteral("VendorId(0x01)"));
}

TEST(DeviceIds, configurableSystemsStartAt256)
{
    EXPECT_FALSE(isConfigurableSystem(DeviceTypeId{255}));
    EXPECT_TRUE(isConfigurableSystem(DeviceTypeId{256}));
}

TEST(DeviceIds, debugTextsOfTheEnumerations)
{
    struct Case
    {
        QString actual;
        const char *expected;
    };
    const Case cases[] = {
        {debugText(Eqtype::Bell), "E::Eqtype(Bell)"},
        {debugText(Eqtype::LowPass6), "E::Eqtype(Low Pass 6)"},
        {debugText(Eqtype::Allpass12), "E::Eqtype(Allpass 12)"},
        {debugText(Eqtype(11)), "E::Eqtype(11)"},
        {debugText(Eqtype(-1)), "E::Eqtype(-1)"},
        {debugText(Filtertype::HighPass), "E::Filtertype(High Pass)"},
        {debugText(Characteristic::LinkwitzRiley), "E::Characteristic(Linkwitz-Riley)"},
        {debugText(EqualizeMeasurement::FrAndPhase), "E::EqualizeMeasurement(FR And Phase)"},
        {debugText(IrWindowing::Manual), "E::IrWindowing(Manual)"},
        {debugText(WindowType::Planck), "E::WindowType(Planck)"},
        {debugText(SpeakerChannelCategory::Undefined), "E::SpeakerChannelCategory(undefined)"},
        {debugText(SpeakerChannelCategory::Mon), "E::SpeakerChannelCategory(MON)"},
        {debugText(Inputtype::Off), "E::Inputtype(Off)"},
        {debugText(Inputtype::User1), "E::Inputtype(User1)"},
        {debugText(Inputtype::HdmiSum12), "E::Inputtype(HdmiSum12)"},
        {debugText(Inputtype::DanteSum5678), "E::Inputtype(DanteSum5678)"},
        {debugText(Inputtype(40)), "E::Inputtype(40)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
    }
}

TEST(DeviceIds, debugOutputRestoresStreamSettings)
{
    QString text;
    QDebug(&text) << Eqtype::Bell << QStringLiteral("x") << VendorId{2} << 5;
    EXPECT_EQ(text.trimmed(), QStringLiteral("E::Eqtype(Bell) \"x\" VendorId(0x02) 5"));

    text.clear();
    QDebug(&text).nospace() << Filtertype::LowPass << 1;
    EXPECT_EQ(text, QStringLiteral("E::Filtertype(Low Pass)1"));
}

TEST(ModelInfo, nameFromRecord)
{
    QByteArray record(50, '\0');
    record[0] = 4;
    record[1] = 50;
    EXPECT_FALSE(modelNameFromRecord(record).isNull());
    EXPECT_EQ(modelNameFromRecord(record), QString());

    record.replace(2, 5, "Amp\xe9X");
    EXPECT_EQ(modelNameFromRecord(record), QString::fromUtf8("Amp\u00e9X"));

    // All 24 bytes used: no terminator, and the model id behind it stays out of the name.
    record.replace(2, 24, QByteArray(24, 'N'));
    record[26] = 'Z';
    EXPECT_EQ(modelNameFromRecord(record), QString(24, QLatin1Char('N')));

    // Cut short inside the name field.
    EXPECT_EQ(modelNameFromRecord(QByteArrayView(record).first(6)), QStringLiteral("NNNN"));
    EXPECT_EQ(modelNameFromRecord(QByteArrayView(record).first(1)), QString());
}
