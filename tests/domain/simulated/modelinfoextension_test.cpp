#include <domain/simulated/modelinfoextension.h>

#include <base/devices/mockdevice.h>

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

quint16 u16At(const QByteArray &record, int offset)
{
    return qFromLittleEndian<quint16>(record.constData() + offset);
}

TEST(ModelInfoExtension, layoutWithAndWithoutSecondId)
{
    const QByteArray plain = Lzl::buildModelInfoExtension("Mock", 0x1234, std::nullopt, "abc");
    ASSERT_EQ(plain.size(), 50);
    EXPECT_EQ(quint8(plain[0]), 4);
    EXPECT_EQ(quint8(plain[1]), 50);
    EXPECT_EQ(plain.mid(2, 24), QByteArray("Mock").leftJustified(24, '\0'));
    EXPECT_EQ(u16At(plain, 26), 0x1234);
    EXPECT_EQ(plain[28], 0);
    EXPECT_EQ(plain[29], 0);
    EXPECT_EQ(u16At(plain, 30), 0);
    EXPECT_EQ(plain.mid(32, 18), QByteArray("abc").leftJustified(18, '\0'));

    const QByteArray withSecond = Lzl::buildModelInfoExtension("Mock", 7, quint16(42), {});
    EXPECT_EQ(withSecond[28], 1);
    EXPECT_EQ(u16At(withSecond, 30), 42);
    EXPECT_EQ(withSecond.mid(32), QByteArray(18, '\0'));
}

TEST(ModelInfoExtension, longTextsFillTheirFieldsWithoutTerminatorAndAreCut)
{
    const QString name24 = QString(24, QLatin1Char('N'));
    const QString nameLong = name24 + "overflow";
    const QString textLong = QString(30, QLatin1Char('t'));
    for (const QString &name : {name24, nameLong}) {
        const QByteArray record = Lzl::buildModelInfoExtension(name, 1, std::nullopt, textLong);
        ASSERT_EQ(record.size(), 50);
        EXPECT_EQ(record.mid(2, 24), QByteArray(24, 'N'));
        // The id right behind the name stays intact.
        EXPECT_EQ(u16At(record, 26), 1);
        EXPECT_EQ(record.mid(32, 18), QByteArray(18, 't'));
    }
    // Latin-1, one byte a character.
    const QByteArray latin = Lzl::buildModelInfoExtension(QString::fromUtf8("Bühne"), 1, {}, {});
    EXPECT_EQ(latin.mid(2, 5), QByteArray("B\xfchne"));
}

TEST(MockDeviceError, reportsTheErrorTextAndCode)
{
    const struct
    {
        Lzk::DeviceError::ErrCode code;
        const char *text;
    } cases[] = {
        {Lzk::DeviceError::ErrCode::BAD_REQUEST, "BAD_REQUEST"},
        {Lzk::DeviceError::ErrCode::UNKNOWN_RESOURCE, "UNKNOWN_RESOURCE"},
        {Lzk::DeviceError::ErrCode::INTERNAL, "INTERNAL"},
    };
    for (const auto &c : cases) {
        const Lzk::MockDeviceError error(c.code);
        EXPECT_STREQ(error.what(), c.text);
        EXPECT_EQ(error.error().code, c.code);
    }
}

} // namespace
