#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/blocktransfer.h>
#include <base/protocol/dataexchangerprotocol.h>
#include <base/protocol/responseheader.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/memoryexchanger.h>

namespace {

using namespace Lzk;
using FakeDevice::DeviceEngine;
using FakeDevice::MemoryExchanger;

constexpr quint32 deviceId = 0xD1;
const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.4")));

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 504) & 0xFF);
    return data;
}

DeviceCommand retrieveCmd()
{
    return DeviceCommand(
        device,
        std::make_shared<V1CommandHeader>(tDevParHeader::createRetrievePresetHeader(3), 254));
}

DeviceCommand sendCmd(const QByteArray &data)
{
    return DeviceCommand(device,
                         std::make_shared<V1CommandHeader>(
                             tDevParHeader::createSendPresetHeader(3, quint16(data.size())), 254),
                         data);
}

QByteArray mask(quint64 pending, qsizetype size = tBlockTxResponse::byteSize)
{
    QByteArray bytes = recordBytes(tBlockTxResponse{tBlockTxResponse::tagValue, pending, 0});
    bytes.resize(size, '\0');
    return bytes;
}

QByteArray block(int index, const QByteArray &bytes)
{
    return BlockTransfer::BlockTxHeader + QByteArray(1, char(index)) + bytes;
}

QByteArray response(const DeviceCommand &cmd)
{
    return recordBytes(tHeaderResponse{1, 0xC000, deviceId, cmd.header->seqNo(), {}});
}

class V1Protocol : public ::testing::Test
{
protected:
    V1Protocol()
    {
        exchanger.setProtocolFactory([](MemoryExchanger *ex, const ConnectionInfo &) {
            return new DataExchangerProtocol(ex);
        });
        protocol = static_cast<DataExchangerProtocol *>(exchanger.protocolFor(device));
        protocol->notifyPing(deviceId);
    }

    // Masks of the acknowledgements the program sent.
    QList<quint64> ackMasks() const
    {
        QList<quint64> masks;
        for (const auto &sent : exchanger.sent()) {
            const auto ack = readRecord<tBlockTxResponse>(sent.data);
            if (ack && ack->tag == tBlockTxResponse::tagValue) {
                EXPECT_EQ(ack->ackFlags, 0x8000);
                masks.append(ack->pendingBlocks);
            }
        }
        return masks;
    }

    QByteArray reportedData() const { return responses.at(0).at(2).toByteArray(); }

    MemoryExchanger exchanger;
    DataExchangerProtocol *protocol = nullptr; // child of the exchanger
    QSignalSpy responses{&exchanger, &DeviceCommunicator::receivedResponse};
    QSignalSpy timeouts{&exchanger, &DeviceCommunicator::cmdTimedOut};
    QSignalSpy progress{&exchanger, &DeviceCommunicator::cmdProgressed};
};

TEST_F(V1Protocol, receivesBlocksSteeredByTheMaskAndTrimsTheLastBlock)
{
    const DeviceCommand cmd = retrieveCmd();
    exchanger.queueCmd(cmd);
    const QByteArray data = pattern(1108);
    protocol->processIncomingData(mask(0b111));
    protocol->processIncomingData(block(0, data.mid(0, 504)));
    protocol->processIncomingData(block(1, data.mid(504, 504)));
    protocol->processIncomingData(block(2, data.mid(1008)));
    protocol->processIncomingData(response(cmd));

    EXPECT_EQ(ackMasks(), (QList<quint64>{0b111, 0b110, 0b100, 0}));
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(reportedData(), data);
}

TEST_F(V1Protocol, blocksInAnyOrderAndARepeatedLastBlockKeepTheData)
{
    const DeviceCommand cmd = retrieveCmd();
    exchanger.queueCmd(cmd);
    const QByteArray data = pattern(1108);
    protocol->processIncomingData(mask(0b111));
    protocol->processIncomingData(block(2, data.mid(1008)));
    protocol->processIncomingData(block(2, data.mid(1008)));
    protocol->processIncomingData(block(0, data.mid(0, 504)));
    protocol->processIncomingData(block(1, data.mid(504, 504)));
    protocol->processIncomingData(response(cmd));
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(reportedData(), data);
}

// Blocks that do not fit the buffer are dropped; the transfer goes on with good ones.
TEST_F(V1Protocol, dropsBlocksOutsideTheTransfer)
{
    const DeviceCommand cmd = retrieveCmd();
    exchanger.queueCmd(cmd);
    const QByteArray data = pattern(600);
    protocol->processIncomingData(mask(0b11));
    protocol->processIncomingData(block(2, pattern(504)));
    protocol->processIncomingData(block(64, pattern(504)));
    protocol->processIncomingData(block(255, pattern(10)));
    protocol->processIncomingData(block(0, pattern(505)));
    EXPECT_EQ(ackMasks(), (QList<quint64>{0b11}));

    protocol->processIncomingData(block(0, data.mid(0, 504)));
    protocol->processIncomingData(block(1, data.mid(504)));
    protocol->processIncomingData(response(cmd));
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(reportedData(), data);
}

TEST_F(V1Protocol, emptyMaskFinishesAtOnceWithEmptyData)
{
    const DeviceCommand cmd = retrieveCmd();
    exchanger.queueCmd(cmd);
    protocol->processIncomingData(mask(0));
    EXPECT_EQ(ackMasks(), (QList<quint64>{0}));
    protocol->processIncomingData(response(cmd));
    ASSERT_EQ(responses.size(), 1);
    EXPECT_TRUE(reportedData().isEmpty());
}

TEST_F(V1Protocol, sendsTheBlocksTheDeviceAsksFor)
{
    const QByteArray data = pattern(1000);
    const DeviceCommand cmd = sendCmd(data);
    exchanger.queueCmd(cmd);
    exchanger.clearSent();
    protocol->processIncomingData(mask(0b10));
    ASSERT_EQ(exchanger.sent().size(), 1);
    EXPECT_EQ(exchanger.sent().at(0).data, block(1, data.mid(504)));
    EXPECT_EQ(exchanger.sent().at(0).data.size(), 8 + 496);

    protocol->processIncomingData(mask(0));
    protocol->processIncomingData(response(cmd));
    ASSERT_EQ(responses.size(), 1);
    // The data sent come back with the reply.
    EXPECT_EQ(reportedData(), data);
}

TEST_F(V1Protocol, progressIsReportedOnlyWhenItRises)
{
    exchanger.queueCmd(sendCmd(pattern(1100))); // 3 blocks
    protocol->processIncomingData(mask(0b100));
    protocol->processIncomingData(mask(0b110));
    protocol->processIncomingData(mask(0));
    ASSERT_EQ(progress.size(), 2);
    EXPECT_DOUBLE_EQ(progress.at(0).at(1).toDouble(), 2.0 / 3);
    EXPECT_DOUBLE_EQ(progress.at(1).at(1).toDouble(), 1.0);
}

TEST_F(V1Protocol, classifiesWhatArrives)
{
    const DeviceCommand cmd = sendCmd(pattern(100));
    exchanger.queueCmd(cmd);
    exchanger.clearSent();
    // A long acknowledgement is still one; a version-2 message is not for us.
    protocol->processIncomingData(mask(0b1, 20));
    EXPECT_EQ(exchanger.sent().size(), 1);
    BasicHeader v2;
    v2.setSeqNo(cmd.header->seqNo());
    v2.setFlag(BasicHeader::StatusBit::RES, true);
    protocol->processIncomingData(v2.data());
    EXPECT_TRUE(responses.isEmpty());
    protocol->processIncomingData(response(cmd));
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(V1Protocol, dataBeyondSixtyFourBlocksIsRefusedBeforeSending)
{
    exchanger.queueCmd(sendCmd(pattern(BlockTransfer::maxSize + 1)));
    ASSERT_TRUE(timeouts.wait(1000));
    EXPECT_TRUE(exchanger.sent().isEmpty());

    exchanger.queueCmd(sendCmd(pattern(BlockTransfer::maxSize)));
    EXPECT_EQ(exchanger.sent().size(), 1);
}

TEST_F(V1Protocol, roundTripsWithTheDeviceEngine)
{
    DeviceEngine engine(deviceId, AbstractHeader::ProtocolVersion::V1);
    engine.attachTo(exchanger, device);
    const struct
    {
        qsizetype size;
    } cases[] = {{0}, {1}, {504}, {1108}, {BlockTransfer::maxSize}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray data = pattern(c.size);
        responses.clear();
        exchanger.queueCmd(sendCmd(data));
        ASSERT_TRUE(responses.wait(3000));
        EXPECT_EQ(engine.lastReceivedData(), data);

        responses.clear();
        engine.cannedResponder().setReply(AbstractHeader::ProtocolVersion::V1, 1, {{}, data, {}});
        exchanger.queueCmd(retrieveCmd());
        ASSERT_TRUE(responses.wait(3000));
        EXPECT_EQ(reportedData(), data);
    }
    EXPECT_TRUE(timeouts.isEmpty());
}

} // namespace
