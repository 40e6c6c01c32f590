#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/v2dataexchangerprotocol.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/memoryexchanger.h>

namespace {

using namespace Lzk;
using FakeDevice::DeviceEngine;
using FakeDevice::MemoryExchanger;
using Bit = BasicHeader::StatusBit;

constexpr quint32 deviceId = 0xD2;
const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.3")));

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 256) & 0xFF);
    return data;
}

DeviceCommand command(quint16 seqNo, bool request, const QByteArray &blockData = {})
{
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(6));
    header->setSeqNo(seqNo);
    header->setFlag(Bit::EXP, true);
    header->setFlag(Bit::REQ, request);
    if (!blockData.isEmpty() || !request) {
        header->setFlag(Bit::BLS, true);
        header->insertBlockSize(int(blockData.size()));
    }
    return DeviceCommand(device, header, blockData);
}

// A message of the device answering `seqNo`.
BasicHeader deviceMessage(quint16 seqNo, std::initializer_list<Bit> bits)
{
    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(6));
    header.setSeqNo(seqNo);
    header.setUniqueId(deviceId);
    header.setFlag(Bit::RES, true);
    for (Bit bit : bits)
        header.setFlag(bit, true);
    return header;
}

QByteArray
blockMessage(quint16 seqNo, quint16 blockNo, quint16 nBlocks, const QByteArray &bytes = {})
{
    BasicHeader header = deviceMessage(seqNo, {});
    header.setBlock({blockNo, nBlocks}, bytes);
    return header.data();
}

QByteArray waitMessage(quint16 seqNo, const QByteArray &record)
{
    BasicHeader header = deviceMessage(seqNo, {Bit::WAI});
    header.addByteArray(record);
    return header.data();
}

struct SentBlock
{
    tV2BlockMsg block;
    qsizetype bytes = 0;
};

// Block messages and acknowledgements among the datagrams sent.
QList<SentBlock> sentBlocks(const MemoryExchanger &exchanger)
{
    QList<SentBlock> blocks;
    for (const auto &sent : exchanger.sent()) {
        const BasicHeader header(sent.data);
        if (!header.isFlagSet(Bit::BLO))
            continue;
        const auto block = readRecord<tV2BlockMsg>(header.msgData());
        EXPECT_TRUE(block.has_value());
        blocks.append({*block, header.msgData().size() - tV2BlockMsg::byteSize});
    }
    return blocks;
}

class V2Protocol : public ::testing::Test
{
protected:
    V2Protocol()
    {
        exchanger.setProtocolFactory([](MemoryExchanger *ex, const ConnectionInfo &) {
            return new V2DataExchangerProtocol(ex);
        });
        protocol = static_cast<V2DataExchangerProtocol *>(exchanger.protocolFor(device));
        protocol->notifyPing(deviceId);
    }

    void attachEngine() { engine.attachTo(exchanger, device); }

    QList<double> progressValues() const
    {
        QList<double> values;
        for (const auto &args : progress)
            values.append(args.at(1).toDouble());
        return values;
    }

    MemoryExchanger exchanger;
    DeviceEngine engine{deviceId};
    V2DataExchangerProtocol *protocol = nullptr; // child of the exchanger
    QSignalSpy responses{&exchanger, &DeviceCommunicator::receivedResponse};
    QSignalSpy timeouts{&exchanger, &DeviceCommunicator::cmdTimedOut};
    QSignalSpy progress{&exchanger, &DeviceCommunicator::cmdProgressed};
};

TEST_F(V2Protocol, sendsDataInBlocksOf512AndReportsEachStep)
{
    attachEngine();
    const QByteArray data = pattern(1300);
    exchanger.queueCmd(command(7, false, data));
    ASSERT_TRUE(responses.wait(3000));

    EXPECT_EQ(engine.lastReceivedData(), data);
    QList<qsizetype> sizes;
    for (const SentBlock &sent : sentBlocks(exchanger))
        sizes.append(sent.bytes);
    EXPECT_EQ(sizes, (QList<qsizetype>{512, 512, 276}));
    EXPECT_EQ(progressValues(), (QList<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    // The data went out; nothing comes back with the reply.
    EXPECT_TRUE(responses.at(0).at(2).toByteArray().isEmpty());
    EXPECT_TRUE(timeouts.isEmpty());
}

TEST_F(V2Protocol, blockCountFollowsTheSize)
{
    attachEngine();
    const struct
    {
        qsizetype size;
        int blocks;
    } cases[] = {{0, 1}, {1, 1}, {512, 1}, {513, 2}, {1024, 2}, {1025, 3}};
    quint16 seqNo = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        exchanger.clearSent();
        responses.clear();
        exchanger.queueCmd(command(seqNo++, false, pattern(c.size)));
        ASSERT_TRUE(responses.wait(3000));
        EXPECT_EQ(sentBlocks(exchanger).size(), c.blocks);
        EXPECT_EQ(engine.lastReceivedData(), pattern(c.size));
    }
}

TEST_F(V2Protocol, ignoresARequestOutOfOrderAndResendsTheLastBlockOnTimeout)
{
    exchanger.queueCmd(command(3, false, pattern(1300)));
    protocol->processIncomingData(blockMessage(3, 0, 3));
    ASSERT_EQ(sentBlocks(exchanger).size(), 1);

    protocol->processIncomingData(blockMessage(3, 2, 3));
    EXPECT_EQ(sentBlocks(exchanger).size(), 1);

    QSignalSpy sent(&exchanger, &DeviceCommunicator::cmdSent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentBlocks(exchanger).size() == 2; }, 2000));
    EXPECT_EQ(sentBlocks(exchanger).last().block.blockNo, 0);
    // Only the block went again, not the command.
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(V2Protocol, receivesDataAnnouncedByTheDevice)
{
    attachEngine();
    const QByteArray data = pattern(1300);
    engine.cannedResponder().setReply(AbstractHeader::ProtocolVersion::V2, 6, {{}, data, {}});
    exchanger.queueCmd(command(9, true));
    ASSERT_TRUE(responses.wait(3000));

    EXPECT_EQ(responses.at(0).at(2).toByteArray(), data);
    const QList<SentBlock> acks = sentBlocks(exchanger);
    ASSERT_GE(acks.size(), 1);
    EXPECT_EQ(acks.first().block.blockNo, 0);
    EXPECT_EQ(acks.first().block.nBlocks, 0xFFFF);
    EXPECT_EQ(progressValues().last(), 1.0);
}

TEST_F(V2Protocol, announcedSizeZeroFinishesAtOnceWithEmptyData)
{
    attachEngine();
    engine.cannedResponder().setReply(
        AbstractHeader::ProtocolVersion::V2, 6, {{}, QByteArray(), {}});
    exchanger.queueCmd(command(4, true));
    ASSERT_TRUE(responses.wait(3000));
    EXPECT_TRUE(responses.at(0).at(2).toByteArray().isEmpty());
    const QList<SentBlock> acks = sentBlocks(exchanger);
    ASSERT_EQ(acks.size(), 1);
    EXPECT_EQ(acks.first().block.blockNo, 0);
    EXPECT_EQ(acks.first().block.nBlocks, 0);
}

TEST_F(V2Protocol, blockAheadOfTheWantedOneRepeatsTheRequestAndKeepsTheCountUnknown)
{
    exchanger.queueCmd(command(5, true));
    BasicHeader start = deviceMessage(5, {Bit::BLS, Bit::EXP});
    start.addByteArray(QByteArray::fromHex("14050000")); // 1300 bytes
    protocol->processIncomingData(start.data());
    protocol->processIncomingData(blockMessage(5, 1, 3, pattern(512)));

    const QList<SentBlock> acks = sentBlocks(exchanger);
    ASSERT_EQ(acks.size(), 2);
    for (const SentBlock &ack : acks) {
        EXPECT_EQ(ack.block.blockNo, 0);
        EXPECT_EQ(ack.block.nBlocks, 0xFFFF);
        EXPECT_EQ(ack.bytes, 0);
    }
    // A wait request before any block reports progress 0, not a division by an unknown count.
    protocol->processIncomingData(waitMessage(5, QByteArray::fromHex("00002c01")));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.at(0).at(1).toDouble(), 0.0);
}

TEST_F(V2Protocol, waitRequestSetsTheReplyTimeoutUntilTheNextMessage)
{
    exchanger.queueCmd(command(2, true));
    protocol->processIncomingData(waitMessage(2, QByteArray::fromHex("00002c01"))); // 300
    EXPECT_EQ(protocol->currentTimeoutMs(), 3000);
    EXPECT_EQ(progress.size(), 1);
    EXPECT_TRUE(responses.isEmpty());

    // Truncated or with unknown flags: the time-out stays.
    protocol->processIncomingData(waitMessage(2, QByteArray::fromHex("000064")));
    protocol->processIncomingData(waitMessage(2, QByteArray::fromHex("01006400")));
    EXPECT_EQ(protocol->currentTimeoutMs(), 3000);

    protocol->processIncomingData(deviceMessage(2, {Bit::EXP}).data());
    EXPECT_EQ(protocol->currentTimeoutMs(), 500);
    EXPECT_TRUE(responses.isEmpty());
    protocol->processIncomingData(deviceMessage(2, {}).data());
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(V2Protocol, truncatedBlockStartIsIgnored)
{
    exchanger.queueCmd(command(8, true));
    BasicHeader start = deviceMessage(8, {Bit::BLS});
    start.addByteArray(QByteArray::fromHex("000000"));
    protocol->processIncomingData(start.data());
    EXPECT_TRUE(sentBlocks(exchanger).isEmpty());
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_FALSE(protocol->isTransferring());
}

TEST_F(V2Protocol, actionNumbersFollowNotificationsAndResynchroniseOnAGlitch)
{
    const auto message = [](quint8 actionNo, bool notification) {
        BasicHeader header;
        header.setActionNo(actionNo);
        header.setFlag(Bit::NTF, notification);
        return header;
    };
    const struct
    {
        quint8 actionNo;
        bool notification;
        bool inSequence;
        int expectedAfter;
    } steps[] = {
        {0, true, true, 0},
        {1, true, true, 1},
        {2, true, true, 2},
        {2, false, true, 2},
        {3, false, false, 3},
        {3, false, true, 3},
        {9, true, false, 9},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.actionNo);
        EXPECT_EQ(protocol->notifyActionNo(message(step.actionNo, step.notification)),
                  step.inSequence);
        EXPECT_EQ(protocol->expectedActionNo(), step.expectedAfter);
    }
    // Numbers wrap at 256.
    V2DataExchangerProtocol fresh(&exchanger);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(fresh.notifyActionNo(message(quint8(i), true)));
    EXPECT_TRUE(fresh.notifyActionNo(message(0, true)));
}

TEST_F(V2Protocol, firstAnswerWithoutNotificationIsAGlitch)
{
    BasicHeader answer;
    answer.setActionNo(5);
    EXPECT_FALSE(protocol->notifyActionNo(answer));
    EXPECT_EQ(protocol->expectedActionNo(), 5);
}

TEST_F(V2Protocol, cancellingAReceiveSendsTheCancelMessageAndEndsSilently)
{
    const DeviceCommand cmd = command(6, true);
    exchanger.queueCmd(cmd);
    BasicHeader start = deviceMessage(6, {Bit::BLS, Bit::EXP});
    start.addByteArray(QByteArray::fromHex("14050000"));
    protocol->processIncomingData(start.data());
    ASSERT_TRUE(protocol->isTransferring());

    exchanger.cancelCmd(cmd);
    const QByteArray cancel = exchanger.sent().last().data;
    EXPECT_EQ(cancel.size(), 12);
    EXPECT_EQ(BasicHeader(cancel).seqNo(), 6);
    EXPECT_EQ(loadLe<quint16>(cancel.constData() + 2), 0x0001);
    EXPECT_FALSE(protocol->isBusy());
    QTest::qWait(50);
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_TRUE(timeouts.isEmpty());
}

TEST_F(V2Protocol, cancelAfterTheLastBlockIsRefused)
{
    const DeviceCommand cmd = command(6, false, pattern(100));
    exchanger.queueCmd(cmd);
    protocol->processIncomingData(blockMessage(6, 0, 1));
    exchanger.clearSent();
    exchanger.cancelCmd(cmd);
    EXPECT_TRUE(exchanger.sent().isEmpty());
    EXPECT_TRUE(protocol->isBusy());
}

// Blocks the buffer cannot take: the transfer is cancelled and the command times out.
TEST_F(V2Protocol, badBlocksFromTheDeviceCancelTheTransfer)
{
    attachEngine();
    engine.cannedResponder().setReply(
        AbstractHeader::ProtocolVersion::V2, 6, {{}, pattern(1300), {}});
    const FakeDevice::BlockFault faults[]
        = {FakeDevice::BlockFault::Oversized, FakeDevice::BlockFault::PastCount};
    quint16 seqNo = 20;
    for (const auto fault : faults) {
        SCOPED_TRACE(int(fault));
        timeouts.clear();
        exchanger.clearSent();
        FakeDevice::DeviceFaults deviceFaults;
        deviceFaults.blockFault = fault;
        engine.setFaults(deviceFaults, 1);
        exchanger.queueCmd(command(seqNo++, true));
        ASSERT_TRUE(timeouts.wait(3000));
        EXPECT_TRUE(responses.isEmpty());
        const BasicHeader cancel(exchanger.sent().last().data);
        EXPECT_EQ(cancel.data().size(), 12);
        EXPECT_TRUE(cancel.isFlagSet(Bit::RES));
        EXPECT_FALSE(cancel.isFlagSet(Bit::BLO));
    }
}

TEST_F(V2Protocol, dataBeyondSixteenBitBlockNumbersIsRefusedBeforeSending)
{
    const QByteArray tooLong(V2DataExchangerProtocol::maxSendSize + 1, 'x');
    exchanger.queueCmd(command(11, false, tooLong));
    ASSERT_TRUE(timeouts.wait(1000));
    EXPECT_TRUE(exchanger.sent().isEmpty());
    EXPECT_TRUE(responses.isEmpty());
}

} // namespace
