#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/responseheader.h>
#include <base/protocol/tdevparheader.h>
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
using Version = AbstractHeader::ProtocolVersion;

constexpr quint32 deviceId = 0xE1;
const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.6")));

TEST(DeviceEngine, answersPingsOfBothVersionsWithItsId)
{
    DeviceEngine v2(deviceId);
    BasicHeader ping;
    ping.addGenericMsg(BasicHeader::MsgType(0));
    ping.setSeqNo(0x1234);
    ping.setFlag(Bit::EXP, true);
    ping.setFlag(Bit::REQ, true);
    ping.setComponentId(254);
    const QList<QByteArray> answers = v2.receive(ping.data());
    ASSERT_EQ(answers.size(), 1);
    const BasicHeader pong(answers.first());
    EXPECT_EQ(pong.uniqueId(), deviceId);
    EXPECT_EQ(pong.seqNo(), 0x1234);
    EXPECT_EQ(pong.msgType(), 0);
    EXPECT_EQ(pong.componentId(), 254);
    EXPECT_TRUE(pong.isFlagSet(Bit::RES));
    EXPECT_TRUE(pong.isFinal());
    EXPECT_EQ(v2.received(), QList<QByteArray>{ping.data()});

    DeviceEngine v1(deviceId, Version::V1);
    const tDevParHeader v1Ping = tDevParHeader::createPing();
    const QList<QByteArray> v1Answers = v1.receive(v1Ping.toByteArray());
    ASSERT_EQ(v1Answers.size(), 1);
    const auto reply = readRecord<tHeaderResponse>(v1Answers.first());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, 0);
    EXPECT_TRUE(reply->status & tHeaderResponse::replyBit);
    EXPECT_EQ(reply->uniqueId, deviceId);
    EXPECT_EQ(reply->seqNumber, v1Ping.seqNumber);
    EXPECT_EQ(reply->data[0], 0); // announces version 1
}

class DeviceEngineOnExchanger : public ::testing::Test
{
protected:
    DeviceEngineOnExchanger()
    {
        exchanger.setProtocolFactory([](MemoryExchanger *ex, const ConnectionInfo &) {
            return new V2DataExchangerProtocol(ex);
        });
        exchanger.protocolFor(device)->notifyPing(deviceId);
        engine.attachTo(exchanger, device);
    }

    DeviceCommand command(int msgType, bool request)
    {
        auto header = std::make_shared<BasicHeader>();
        header->setMsgType(BasicHeader::MsgType(msgType));
        header->setSeqNo(++m_seqNo);
        header->setFlag(Bit::EXP, true);
        header->setFlag(Bit::REQ, request);
        return DeviceCommand(device, header);
    }

    MemoryExchanger exchanger;
    DeviceEngine engine{deviceId};
    QSignalSpy responses{&exchanger, &DeviceCommunicator::receivedResponse};
    quint16 m_seqNo = 0;
};

TEST_F(DeviceEngineOnExchanger, answersDeviceDataAfterWaitAndPartialReplies)
{
    engine.setWaitUnits(30);
    engine.setPartialReplies(2);
    QSignalSpy progress(&exchanger, &DeviceCommunicator::cmdProgressed);
    exchanger.queueCmd(command(2, true));
    ASSERT_TRUE(responses.wait(3000));
    ASSERT_EQ(responses.size(), 1);
    const auto header = responses.at(0).at(1).value<AbstractHeaderPtr>();
    EXPECT_EQ(header->msgData(), FakeDevice::CannedResponder::deviceDataRecord());
    EXPECT_EQ(header->msgData().size(), 68);
    EXPECT_EQ(progress.size(), 1); // the wait request
}

TEST_F(DeviceEngineOnExchanger, sendsErrorRepliesFromItsResponder)
{
    engine.cannedResponder().setReply(
        Version::V2, 5, {{}, std::nullopt, DeviceError(DeviceError::ErrCode::BUSY)});
    exchanger.queueCmd(command(5, false));
    ASSERT_TRUE(responses.wait(3000));
    const auto header = responses.at(0).at(1).value<AbstractHeaderPtr>();
    EXPECT_TRUE(header->isError());
    EXPECT_EQ(header->deviceError().code, DeviceError::ErrCode::BUSY);
}

TEST_F(DeviceEngineOnExchanger, notificationsAndPeriodicMessagesArriveAsNonResponses)
{
    QSignalSpy nonResponses(&exchanger, &DeviceCommunicator::receivedNonResponse);
    QSignalSpy glitches(&exchanger, &DeviceCommunicator::actionGlitch);
    for (int i = 0; i < 3; ++i)
        engine.sendNotification(4, QByteArray::fromHex("0008"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nonResponses.size() == 3; }, 2000));
    EXPECT_TRUE(glitches.isEmpty());
    EXPECT_EQ(engine.actionNo(), 2);

    // An answer to a stamped command carries the device's number; a skipped one is a glitch.
    exchanger.queueCmd(command(9, false));
    ASSERT_TRUE(responses.wait(3000));
    EXPECT_TRUE(glitches.isEmpty());
    BasicHeader jump;
    jump.setMsgType(BasicHeader::MsgType(4));
    jump.setUniqueId(deviceId);
    jump.setActionNo(7);
    exchanger.sendFromDevice(device, jump.data());
    ASSERT_TRUE(glitches.wait(2000));

    nonResponses.clear();
    engine.startPeriodic(10, QByteArray::fromHex("0a0b"), 5);
    engine.startPeriodic(1, QByteArray::fromHex("01"), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nonResponses.size() >= 4; }, 2000));
    engine.stopPeriodic();
    QList<int> types;
    for (const auto &args : std::as_const(nonResponses)) {
        const auto header = args.at(0).value<BasicHeader>();
        types.append(header.msgType());
        EXPECT_EQ(header.msgData(),
                  header.msgType() == 10 ? QByteArray::fromHex("0a0b") : QByteArray::fromHex("01"));
    }
    EXPECT_TRUE(types.contains(10));
    EXPECT_TRUE(types.contains(1));
}

TEST_F(DeviceEngineOnExchanger, truncatedWaitLeavesTheTimeoutAndTheCommandAnswered)
{
    FakeDevice::DeviceFaults faults;
    faults.truncatedWait = true;
    engine.setFaults(faults, 1);
    engine.setWaitUnits(300);
    QSignalSpy progress(&exchanger, &DeviceCommunicator::cmdProgressed);
    exchanger.queueCmd(command(3, true));
    ASSERT_TRUE(responses.wait(3000));
    EXPECT_TRUE(progress.isEmpty());
}

} // namespace
