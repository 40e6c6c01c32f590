#include <base/core/recordcodec.h>

#include <gtest/gtest.h>

using namespace Lzk;

namespace {

enum class Kind : quint8 { None = 0, Bell = 3 };

struct tInner
{
    static constexpr qsizetype byteSize = 3;
    quint16 frequency = 0;
    Kind kind = Kind::None;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.frequency, r.kind);
    }
    friend bool operator==(const tInner &, const tInner &) = default;
};

struct tOuter
{
    static constexpr qsizetype byteSize = 15;
    quint32 id = 0;
    std::array<tInner, 2> bands{};
    float gain = 0;
    qint8 trim = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.id, r.bands, r.gain, r.trim);
    }
    friend bool operator==(const tOuter &, const tOuter &) = default;
};

static_assert(describedSize<tOuter>() == tOuter::byteSize);

} // namespace

TEST(RecordCodec, roundTripsLittleEndianFieldsInOrder)
{
    const tOuter record{0x01020304, {{{1000, Kind::Bell}, {0xBEEF, Kind::None}}}, 1.5f, -2};
    const QByteArray bytes = recordBytes(record);
    EXPECT_EQ(bytes.toHex(),
              QByteArray("04030201" "e80303" "efbe00" "0000c03f" "fe"));
    EXPECT_EQ(readRecord<tOuter>(bytes), record);
}

TEST(RecordCodec, shortInputGivesNoRecordAndNamesTheOffset)
{
    const QByteArray bytes = recordBytes(tOuter{});
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(readRecord<tOuter>(bytes.first(n)).has_value());
    }
    EXPECT_FALSE(readRecord<tOuter>(bytes, 1).has_value());
    EXPECT_FALSE(readRecord<tOuter>(bytes, -1).has_value());

    RecordReader reader(QByteArrayView("\x01\x02\x03", 3));
    EXPECT_EQ(reader.get<quint16>(), 0x0201);
    EXPECT_EQ(reader.get<quint32>(), 0u);
    EXPECT_EQ(reader.get<quint8>(), 0u) << "reads after a short read yield zeros";
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), QStringLiteral("Short read: 4 bytes wanted at offset 2 of 3"));
}

TEST(RecordCodec, fixedRegionWriterNeverPassesItsEnd)
{
    QByteArray image(6, '\x55');
    RecordWriter writer(image.data(), 4);
    writer.put<quint16>(0x1234);
    writer.put<quint32>(0xFFFFFFFF);
    writer.put<quint8>(7);
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(image.toHex(), QByteArray("341255555555"));

    QByteArray grown;
    RecordWriter appender(grown);
    appender.put<quint16>(0xABCD);
    appender.skip(2);
    appender.bytes("xy");
    EXPECT_TRUE(appender.ok());
    EXPECT_EQ(grown.toHex(), QByteArray("cdab00007879"));
}
