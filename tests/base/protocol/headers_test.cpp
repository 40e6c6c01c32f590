#include "randomdatagrams.h"

#include <base/binary/partialcrc.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commandheadertype.h>
#include <base/protocol/responseheader.h>
#include <base/protocol/tdevparheader.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

namespace {

using namespace Lzk;
using Bit = BasicHeader::StatusBit;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A version-1 command datagram whose bytes 10 and 11 hold the CRC of bytes 0 to 9.
QByteArray withCrc(QByteArray first10)
{
    const quint16 crc = crc16CcittFalse(first10);
    first10.append(char(crc & 0xFF));
    first10.append(char(crc >> 8));
    return first10;
}

TEST(BasicHeader, layoutByteForByte)
{
    BasicHeader header;
    EXPECT_EQ(header.data(), hex("000100000000000000000000"));
    EXPECT_TRUE(header.isValid());

    header.setMsgType(BasicHeader::MsgType(0x0d));
    header.setFlag(Bit::REQ, true);
    header.setFlag(Bit::EXP, true);
    header.setUniqueId(0x11223344);
    header.setSeqNo(0xA1B2);
    header.setComponentId(3);
    header.setActionNo(0x7F);
    header.addByteArray("xy");
    EXPECT_EQ(header.data(), hex("0d01060144332211b2a1037f") + "xy");

    EXPECT_EQ(header.msgType(), 0x0d);
    EXPECT_EQ(header.uniqueId(), 0x11223344u);
    EXPECT_EQ(header.seqNo(), 0xA1B2);
    EXPECT_EQ(header.componentId(), 3);
    EXPECT_EQ(header.actionNo(), 0x7F);
    EXPECT_EQ(header.msgData(), QByteArray("xy"));
    EXPECT_TRUE(header.isRequest());
    EXPECT_FALSE(header.isFinal());

    header.clearFlags();
    header.clearPayload();
    EXPECT_EQ(header.data(), hex("0d01000044332211b2a1037f"));
}

TEST(BasicHeader, copiesDoNotShareWrites)
{
    BasicHeader a;
    const BasicHeader b = a;
    a.setSeqNo(5);
    EXPECT_EQ(b.seqNo(), 0);
}

TEST(BasicHeader, textForm)
{
    EXPECT_EQ(BasicHeader().toString(),
              QStringLiteral("BH(type=0x0 (), seq=0x0, uid=0x0, cpnt=0)"));

    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(0x1f));
    header.setFlag(Bit::RES, true);
    header.setFlag(Bit::ERR, true);
    header.setActionNo(1);
    header.setSeqNo(0xabc);
    header.setUniqueId(0xdeadbeef);
    header.setComponentId(254);
    EXPECT_EQ(header.toString(),
              QStringLiteral("BH(type=0x1f (RES|ERR|ANS), seq=0xabc, uid=0xdeadbeef, cpnt=254)"));
}

TEST(BasicHeader, finalErrorAndBlockFlags)
{
    const struct
    {
        Bit bit;
        bool isFinal;
        bool isError;
        bool isBlockTransfer;
    } cases[] = {
        {Bit::RES, true, false, false},
        {Bit::EXP, false, false, false},
        {Bit::WAI, false, false, false},
        {Bit::ERR, true, true, false},
        {Bit::BLS, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.bit));
        BasicHeader header;
        header.setFlag(c.bit, true);
        EXPECT_EQ(header.isFinal(), c.isFinal);
        EXPECT_EQ(header.isError(), c.isError);
        EXPECT_EQ(header.isBlockTransfer(), c.isBlockTransfer);
        header.setFlag(c.bit, false);
        EXPECT_EQ(header.data(), BasicHeader().data());
    }
}

TEST(BasicHeader, errorRecordOnlyWithErrFlag)
{
    BasicHeader header;
    EXPECT_EQ(header.deviceError().code, DeviceError::ErrCode::NO_ERROR_CODE);
    header.setError(DeviceError(DeviceError::ErrCode::OUT_OF_RESOURCE));
    EXPECT_TRUE(header.isError());
    EXPECT_EQ(header.msgData(), hex("04000000"));
    EXPECT_EQ(header.deviceError().code, DeviceError::ErrCode::OUT_OF_RESOURCE);

    // ERR with a payload too short for the record.
    BasicHeader cut(hex("000108000000000000000000") + hex("04"));
    EXPECT_EQ(cut.deviceError().code, DeviceError::ErrCode::NO_ERROR_CODE);
}

TEST(BasicHeader, payloadWriters)
{
    BasicHeader header;
    header.addData("ab\0cd", 5);
    header.addData("text", -1);
    header.addData(nullptr, -1);
    header.addData(nullptr, 3);
    EXPECT_EQ(header.msgData(), QByteArray("ab\0cdtext", 9));

    header.insertBlockSize(0x01020304);
    EXPECT_EQ(header.msgData(), hex("04030201") + QByteArray("ab\0cdtext", 9));

    BasicHeader generic;
    generic.addGenericMsg(BasicHeader::MsgType(4));
    EXPECT_EQ(generic.data(), hex("04010000000000000000000000000000"));
}

TEST(BasicHeader, genericMessageFollowsTheBlockSize)
{
    const struct
    {
        bool bls;
        const char *payload;
        std::optional<quint8> flags;
    } cases[] = {
        {false, "", std::nullopt},
        {false, "aabbcc", std::nullopt},
        {false, "81000000", 0x81},
        {true, "000100008100", std::nullopt},
        {true, "0001000081000000", 0x81},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.payload);
        BasicHeader header;
        header.setFlag(Bit::BLS, c.bls);
        header.addByteArray(hex(c.payload));
        const auto generic = header.genericMsg();
        ASSERT_EQ(generic.has_value(), c.flags.has_value());
        if (generic) {
            EXPECT_EQ(generic->flags, *c.flags);
        }
    }
}

TEST(BasicHeader, blockMessageExpectsMoreUnlessTheLastRequestedBlock)
{
    const struct
    {
        bool request;
        quint16 blockNo;
        quint16 nBlocks;
        bool exp;
    } cases[] = {
        {true, 3, 3, false},
        {true, 2, 3, true},
        {false, 3, 3, true},
        {false, 1, 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blockNo);
        BasicHeader header;
        header.setFlag(Bit::REQ, c.request);
        header.setFlag(Bit::EXP, !c.exp);
        header.addByteArray("old payload");
        header.setBlock({c.blockNo, c.nBlocks}, "data");
        EXPECT_EQ(header.isFlagSet(Bit::EXP), c.exp);
        EXPECT_TRUE(header.isFlagSet(Bit::RES));
        EXPECT_TRUE(header.isFlagSet(Bit::BLO));
        QByteArray expected(4, '\0');
        expected[0] = char(c.blockNo);
        expected[2] = char(c.nBlocks);
        EXPECT_EQ(header.msgData(), expected + "data");
    }
}

TEST(BasicHeader, shortMessagesReadZerosAndGrowOnWrite)
{
    for (int size = 0; size < 12; ++size) {
        SCOPED_TRACE(size);
        const QByteArray bytes = hex("2a01ffff44332211b2a10305").left(size);
        BasicHeader header(bytes);
        EXPECT_FALSE(hasBasicHeader(bytes));
        EXPECT_TRUE(header.msgData().isEmpty());
        EXPECT_FALSE(header.genericMsg().has_value());
        // Fields wholly inside the bytes read as sent, the rest as zero.
        EXPECT_EQ(header.msgType(), size >= 1 ? 0x2a : 0);
        EXPECT_EQ(header.uniqueId(), size >= 8 ? 0x11223344u : 0u);
        EXPECT_EQ(header.seqNo(), size >= 10 ? 0xA1B2 : 0);
        EXPECT_EQ(header.actionNo(), 0);
        header.toString();

        header.setSeqNo(1);
        EXPECT_EQ(header.data().size(), 12);
        EXPECT_EQ(header.seqNo(), 1);
    }
}

TEST(BasicHeader, helpers)
{
    EXPECT_TRUE(hasBasicHeader(hex("000100000000000000000000")));
    EXPECT_FALSE(hasBasicHeader(hex("000200000000000000000000")));
    EXPECT_EQ(buildUniqueId(0x1234, 0x5678), 0x12345678u);
}

TEST(TDevParHeader, factoryRecords)
{
    const struct
    {
        const char *name;
        tDevParHeader header;
        const char *bytesWithoutSeq; // 10 bytes
    } cases[] = {
        {"ping", tDevParHeader::createPing(), "00000000ffffffff0000"},
        {"firmware", tDevParHeader::createUpdateFirmwareHeader(), "00000000ffffffff55cc"},
        {"retrieve preset", tDevParHeader::createRetrievePresetHeader(9), "0100050000ffff090000"},
        {"send preset",
         tDevParHeader::createSendPresetHeader(char(0xfe), 0x1234),
         "0100040000fffffe3412"},
        {"send device data", tDevParHeader::createSendDeviceDataHeader(), "2d000400ffffffff4400"},
        {"get device data",
         tDevParHeader::createRetrieveDeviceDataHeader(),
         "2d000500ffffffff0000"},
        {"reorder", tDevParHeader::createReorderPresetsHeader(), "2e00040001ffffff0000"},
        {"recall", tDevParHeader::createRecallPresetHeader(4, true), "2f000000ffffff040100"},
        {"erase flash", tDevParHeader::createEraseFlashHeader(), "31000000ffffffff0000"},
        {"erase preset", tDevParHeader::createErasePresetHeader(2), "32000000ffffff020000"},
        {"live mode", tDevParHeader::createLiveModeHeader(0x0102, 7), "34000000070000000201"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.header.toByteArray();
        ASSERT_EQ(bytes.size(), 12);
        EXPECT_EQ(bytes.left(10), hex(c.bytesWithoutSeq));
        EXPECT_EQ(quint8(bytes[10]) | quint8(bytes[11]) << 8, c.header.seqNumber);
    }
    const tDevParHeader request(V1Param::Preset, false, true);
    EXPECT_TRUE(request.isRequest());
    EXPECT_FALSE(request.isBlockTransfer());
}

TEST(TDevParHeader, processWideSequenceWraps)
{
    tDevParHeader::sequence = 65534;
    const auto a = tDevParHeader::createPing();
    const auto b = tDevParHeader(V1Param::LiveMode, false, false);
    const auto c = tDevParHeader::createEraseFlashHeader();
    EXPECT_EQ(a.seqNumber, 65534);
    EXPECT_EQ(b.seqNumber, 65535);
    EXPECT_EQ(c.seqNumber, 0);
    // Records read from bytes take no number.
    const tDevParHeader empty;
    EXPECT_EQ(tDevParHeader::createPing().seqNumber, 1);
    EXPECT_EQ(empty.seqNumber, 0);
}

TEST(V1CommandHeader, componentPrefixAndText)
{
    tDevParHeader record = tDevParHeader::createRecallPresetHeader(3, false);
    record.seqNumber = 0x10;
    const V1CommandHeader whole(record, 254);
    EXPECT_EQ(whole.data(), record.toByteArray());

    const V1CommandHeader prefixed(record, 0);
    EXPECT_EQ(prefixed.data(), hex("4e6c0000") + record.toByteArray());
    EXPECT_EQ(V1CommandHeader(record, 5).data().left(4), hex("4e6c0500"));

    EXPECT_EQ(prefixed.toString(),
              QStringLiteral("V1Command(type=0x2f, status=0b0, value=0x0, seqNumber=0x10)"));
    EXPECT_EQ(prefixed.seqNo(), 0x10);
    EXPECT_EQ(prefixed.componentId(), 0);
    EXPECT_EQ(prefixed.uniqueId(), 0xFFFFFFFFu);
    EXPECT_FALSE(prefixed.isFinal());
    EXPECT_EQ(prefixed.msgType(), 47);
    EXPECT_TRUE(V1CommandHeader(tDevParHeader::createRetrievePresetHeader(1), 0).isBlockTransfer());
}

TEST(ResponseHeader, fieldsAndFlags)
{
    tHeaderResponse record;
    record.type = 0x2d;
    record.status = 0xC000;
    record.uniqueId = 0xCAFE;
    record.seqNumber = 0x22;
    record.data = {0xAB, 0xCD};
    const ResponseHeader header(record);
    EXPECT_EQ(header.data(), hex("2d0000c0feca00002200abcd"));
    EXPECT_EQ(header.toString(),
              QStringLiteral("V1Response(type=0x2d, status=0b1100000000000000, uniqueId=0xcafe, "
                             "seqNumber=0x22)"));
    EXPECT_TRUE(header.isFinal());
    EXPECT_FALSE(header.isError());
    EXPECT_EQ(header.msgData(), hex("abcd"));
    EXPECT_EQ(header.componentId(), 255);

    const struct
    {
        quint16 status;
        bool isFinal;
        bool isError;
    } cases[] = {
        {0x8000, true, true}, {0xC000, true, false}, {0xE000, true, true}, {0x4000, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        record.status = c.status;
        EXPECT_EQ(ResponseHeader(record).isFinal(), c.isFinal);
        EXPECT_EQ(ResponseHeader(record).isError(), c.isError);
    }

    const ResponseHeader cut(hex("2d0000c0fe"));
    EXPECT_EQ(cut.uniqueId(), 0u);
    EXPECT_EQ(cut.seqNo(), 0);
    EXPECT_TRUE(cut.msgData().isEmpty());
}

TEST(CommandHeaderType, classificationOrder)
{
    const QByteArray mark = hex("deadbabe0815ff");
    const struct
    {
        const char *name;
        QByteArray data;
        CommandHeaderType type;
    } cases[] = {
        {"empty", {}, CommandHeaderType::Unknown},
        {"7-byte mark", mark, CommandHeaderType::Unknown},
        {"8-byte mark", mark + hex("00"), CommandHeaderType::BlockData},
        {"11-byte mark", mark + hex("00000000"), CommandHeaderType::BlockData},
        {"11 bytes with version 1", hex("0001000000000000000000"), CommandHeaderType::Unknown},
        {"version 2", hex("000100000000000000000000"), CommandHeaderType::V2Basic},
        {"version 2 with reply bit", hex("000100800000000000000000"), CommandHeaderType::V2Basic},
        {"version 2 with CRC", withCrc(hex("00010000000000000000")), CommandHeaderType::V2Basic},
        {"block acknowledgement",
         hex("dcfe00000000000000000000"),
         CommandHeaderType::BlockTxResponse},
        {"acknowledgement with reply bit",
         hex("dcfe00800000000000000000"),
         CommandHeaderType::BlockTxResponse},
        {"12-byte mark", mark + hex("0000000000"), CommandHeaderType::BlockData},
        {"long mark", mark + QByteArray(504, 'x'), CommandHeaderType::BlockData},
        {"version-1 reply", hex("2d000080feca00002200abcd"), CommandHeaderType::V1Response},
        {"reply bit beats CRC",
         withCrc(hex("2d000080feca00002200")),
         CommandHeaderType::V1Response},
        {"command with CRC", withCrc(hex("2d000400ffffffff4400")), CommandHeaderType::V1Command},
        {"command with CRC and more",
         withCrc(hex("2d000400ffffffff4400")) + "tail",
         CommandHeaderType::V1Command},
        {"command with bad CRC", hex("2d000400ffffffff44000000"), CommandHeaderType::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(determineCommandHeaderType(c.data), c.type);
    }
    EXPECT_EQ(crc16CcittFalse("123456789"), 0x29B1);
}

// Random and cut datagrams: every reader stays inside the bytes (the sanitizers watch) and
// classification is total.
TEST(CommandHeaderType, randomAndTruncatedDatagramsAreReadSafely)
{
    RandomDatagrams datagrams(20251217,
                              {
                                  hex("0d0106014433221100b2a1037f0102030405"),
                                  withCrc(hex("2d000400ffffffff4400")),
                                  hex("2d000080feca00002200abcd"),
                                  hex("dcfe00000000000000000080"),
                                  hex("deadbabe0815ff0001020304050607"),
                              });
    int v2 = 0;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray data = datagrams.next();
        const CommandHeaderType type = determineCommandHeaderType(data);
        ASSERT_EQ(type == CommandHeaderType::V2Basic, hasBasicHeader(data));
        if (type == CommandHeaderType::V2Basic)
            ++v2;
        const BasicHeader basic(data);
        const ResponseHeader response(data);
        for (const AbstractHeader *header : {static_cast<const AbstractHeader *>(&basic),
                                             static_cast<const AbstractHeader *>(&response)}) {
            header->toString();
            header->deviceError();
            header->msgData();
            header->isFinal();
        }
        basic.genericMsg();
    }
    EXPECT_GT(v2, 0);
}

} // namespace
