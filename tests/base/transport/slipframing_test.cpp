#include <base/core/recordcodec.h>
#include <base/transport/slipframing.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

TEST(SlipEncode, escapesEndAndEscAndFramesThePacket)
{
    EXPECT_EQ(slipEncode(hex("01C002DB03")), hex("C001DBDC02DBDD03C0"));
    EXPECT_EQ(slipEncode({}), hex("C0C0"));
    EXPECT_EQ(slipEncode(hex("DCDD")), hex("C0DCDDC0"));
}

TEST(SlipDecoder, decodesByTheLineRules)
{
    struct Case
    {
        const char *name;
        const char *stream;
        QList<QByteArray> frames;
    };
    const Case cases[] = {
        {"escapes round-trip", "C001DBDC02DBDD03040506C0", {hex("01C002DB03040506")}},
        {"empty frame and 7 bytes dropped", "C0C001020304050607C0", {}},
        {"exactly 8 bytes delivered", "C00102030405060708C0", {hex("0102030405060708")}},
        {"bytes before the first END form a frame",
         "0102030405060708C0",
         {hex("0102030405060708")}},
        // Unlike RFC 1055: ESC END ends the frame instead of storing 0xC0.
        {"ESC END ends the frame",
         "C00102030405060708DBC0AABBCCDDEEFF0011C0",
         {hex("0102030405060708"), hex("AABBCCDDEEFF0011")}},
        // Unlike RFC 1055: ESC ESC stores nothing, the second ESC escapes the next byte.
        {"ESC ESC ESC_ESC yields one 0xDB", "C0DBDBDD01020304050607C0", {hex("DB01020304050607")}},
        {"ESC and another byte stores the byte",
         "C0DB4101020304050607C0",
         {hex("4101020304050607")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SlipDecoder decoder;
        EXPECT_EQ(decoder.feed(hex(c.stream)), c.frames);
    }
}

TEST(SlipDecoder, keepsFrameAndEscapeAcrossFeeds)
{
    const QByteArray packet = hex("00C0DB1122334455667788");
    const QByteArray stream = slipEncode(packet);
    // Every split point, including inside an escape (0xDB at one end, 0xDC at the next).
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        SlipDecoder decoder;
        QList<QByteArray> frames = decoder.feed(stream.left(split));
        frames += decoder.feed(stream.mid(split));
        EXPECT_EQ(frames, QList<QByteArray>{packet});
    }
}

TEST(SlipDecoder, dropsAnOverlongFrameAndRecoversAtTheNextEnd)
{
    ZkTest::LogCapture log;
    SlipDecoder decoder;
    const QByteArray good = hex("0102030405060708");
    QByteArray stream = QByteArray(1, char(Slip::End)) + QByteArray(Slip::maxFrameSize + 10, 'x');
    stream += slipEncode(good);
    EXPECT_EQ(decoder.feed(stream), QList<QByteArray>{good});
    EXPECT_TRUE(log.contains(QStringLiteral("Dropping SLIP frame longer than 65535 bytes")));

    // The largest frame the length field allows still passes.
    const QByteArray largest(Slip::maxFrameSize, 'y');
    EXPECT_EQ(decoder.feed(slipEncode(largest)), QList<QByteArray>{largest});
}

TEST(SlipDecoder, survivesRandomBytesAndStillDecodesAfterwards)
{
    ZkTest::LogCapture log;
    QRandomGenerator random(1055);
    QByteArray noise(1 << 20, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    SlipDecoder decoder;
    qsizetype delivered = 0;
    for (qsizetype at = 0; at < noise.size(); at += 4093) {
        for (const QByteArray &frame : decoder.feed(noise.mid(at, 4093))) {
            EXPECT_GE(frame.size(), Slip::minFrameSize);
            EXPECT_LE(frame.size(), Slip::maxFrameSize);
            ++delivered;
            // Not one of them is a datagram for the program.
            EXPECT_FALSE(parseSlipDatagram(frame, 5002));
        }
    }
    EXPECT_GT(delivered, 0);
    // The opening END closes whatever noise was pending; the datagram after it arrives whole.
    const QByteArray datagram = *buildSlipDatagram(hex("AABB"), 5001, 5002);
    const QList<QByteArray> frames = decoder.feed(slipEncode(datagram));
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last(), datagram);
}

TEST(InternetSum, matchesTheWorkedExampleAndHandlesOddLengths)
{
    const QByteArray example = hex("0001F203F4F5F6F7");
    EXPECT_EQ(internetSum(example), 0xDDF2);
    EXPECT_EQ(quint16(~internetSum(example)), 0x220D);
    // An odd last byte is the high byte of a final word.
    EXPECT_EQ(internetSum(hex("0001F203F4F5F6F701")), 0xDEF2);
    // End-around carry.
    EXPECT_EQ(internetSum(hex("FFFF0001")), 0x0001);
    EXPECT_EQ(internetSum({}), 0);
}

TEST(SlipDatagram, buildsTheHeaderAndAChecksumThatVerifies)
{
    const QByteArray payload = hex("0102030405");
    const QByteArray datagram = *buildSlipDatagram(payload, 5002, 5001);
    EXPECT_EQ(datagram.left(6), hex("138A1389000D"));
    EXPECT_EQ(datagram.size(), 13);
    EXPECT_EQ(internetSum(datagram), 0xFFFF);
    const auto parsed = parseSlipDatagram(datagram, 5001);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->payload, payload);
    EXPECT_EQ(parsed->sourcePort, 5002);
}

TEST(SlipDatagram, sendsAZeroChecksumAsAllOnes)
{
    // Chosen so that the sum without checksum is 0xFFFF: the complement would be 0.
    // Header words: 0x0001 + 0x0002 + 0x000A = 0x000D; payload word 0xFFF2 makes 0xFFFF.
    const QByteArray datagram = *buildSlipDatagram(hex("FFF2"), 1, 2);
    EXPECT_EQ(datagram.mid(6, 2), hex("FFFF"));
    const auto parsed = parseSlipDatagram(datagram, 2);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->payload, hex("FFF2"));
}

TEST(SlipDatagram, refusesPayloadsTheLengthFieldCannotHold)
{
    EXPECT_TRUE(buildSlipDatagram(QByteArray(maxSlipPayloadSize, 'a'), 1, 2));
    EXPECT_FALSE(buildSlipDatagram(QByteArray(maxSlipPayloadSize + 1, 'a'), 1, 2));
}

TEST(SlipDatagram, dropsForeignBadAndMislengthedFramesWithTheirMessage)
{
    const QByteArray good = *buildSlipDatagram(hex("0A0B0C"), 5001, 5002);
    QByteArray noChecksum = good;
    noChecksum[6] = 0;
    noChecksum[7] = 0;
    noChecksum[8] = char(0x55); // would break the checksum, but there is none
    QByteArray badChecksum = good;
    badChecksum[9] = char(badChecksum[9] ^ 0x01);
    QByteArray longer = *buildSlipDatagram(hex("0A0B0C"), 5001, 5002);
    longer.append('\0'); // a zero byte leaves the sum as it was

    struct Case
    {
        const char *name;
        QByteArray frame;
        quint16 localPort;
        std::optional<QByteArray> payload;
        QString message;
    };
    const Case cases[] = {
        {"good", good, 5002, hex("0A0B0C"), {}},
        {"no checksum", noChecksum, 5002, hex("550B0C"), {}},
        {"empty payload", *buildSlipDatagram({}, 5001, 5002), 5002, QByteArray(), {}},
        {"other port, good checksum",
         good,
         5003,
         std::nullopt,
         QStringLiteral("Ignoring packet on port 5002")},
        {"length field differs",
         longer,
         5002,
         std::nullopt,
         QStringLiteral("Ignoring packet with wrong length header: 11 , actual size is 12")},
        {"bad checksum", badChecksum, 5002, std::nullopt, QStringLiteral("Bad UDP checksum ( 0x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log(QStringLiteral("zk.base.protocol.debug=true"));
        const auto parsed = parseSlipDatagram(c.frame, c.localPort);
        ASSERT_EQ(parsed.has_value(), c.payload.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->payload, *c.payload);
        }
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(log.contains(c.message)) << log.lines().join(u'\n').toStdString();
        }
    }
}

} // namespace
