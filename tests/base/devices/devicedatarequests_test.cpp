#include "testdevices.h"

#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/responseheader.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using ZkTest::WireDevice;
using ZkTest::WireLink;
using Reason = AbstractRequest::FailureReason;
using Version = AbstractHeader::ProtocolVersion;

constexpr quint32 dataDeviceId = 0xD47A;

QByteArray v2Reply(const tDeviceData &record, const QByteArray &extension = {}, quint8 flags = 0)
{
    QByteArray payload(2, '\0');
    payload[0] = char(flags);
    return payload + record.toBytes() + extension;
}

// Keeps what the program writes and answers reads with it, as a device does.
class StoringResponder final : public FakeDevice::AbstractResponder
{
public:
    FakeDevice::Reply reply(const FakeDevice::ReceivedCommand &command) override
    {
        if (command.msgType != int(V2MsgType::DeviceData))
            return {};
        if (!command.isRequest) {
            // Head: extension-only flag, then a zero byte.
            const bool extensionOnly = !command.payload.isEmpty() && command.payload.at(0) == 1;
            if (!extensionOnly)
                stored = command.payload.mid(2, tDeviceData::byteSize);
            extension = command.payload.mid(extensionOnly ? 2 : 2 + tDeviceData::byteSize);
            return {};
        }
        return {QByteArray(2, '\0') + stored + extension, std::nullopt, std::nullopt};
    }
    QByteArray stored = ZkTest::makeRecord(QStringLiteral("Before")).toBytes();
    QByteArray extension;
};

class DeviceDataOverWire : public ::testing::TestWithParam<ZkTest::WireLinkKind>
{
protected:
    DeviceDataOverWire()
        : link(GetParam().make(dataDeviceId))
    {}

    std::unique_ptr<WireDevice> makeDevice(int nComponents = 1, int nMembers = 1)
    {
        return std::make_unique<WireDevice>(
            link->communicator(), link->peer(), dataDeviceId, nComponents, nMembers);
    }

    std::unique_ptr<WireLink> link;
};

struct ReadResult
{
    std::optional<Reason> failure;
    DeviceData data;
    DeviceDataExtension extension;
    quint32 uniqueId = 0;
};

ReadResult runRead(RetrieveDeviceDataRequest *request)
{
    ReadResult result;
    bool ended = false;
    QObject::connect(request, &AbstractRequest::finished, request, [&] {
        result.data = request->deviceData();
        result.extension = request->extension();
        result.uniqueId = request->uniqueId();
        ended = true;
    });
    QObject::connect(request, &AbstractRequest::failed, request, [&](Reason r) {
        result.failure = r;
        ended = true;
    });
    request->send();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    return result;
}

TEST_P(DeviceDataOverWire, readsEveryComponentInReplyOrder)
{
    const auto device = makeDevice(3);
    link->engine().cannedResponder().setReply(
        Version::V2,
        int(V2MsgType::DeviceData),
        {v2Reply(ZkTest::makeRecord(QStringLiteral("Three")), QByteArray::fromHex("0104020a")),
         std::nullopt,
         std::nullopt});
    const ReadResult result = runRead(new RetrieveDeviceDataRequest(device.get()));
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.data.componentCount(), 3);
    EXPECT_EQ(result.data.name(), QStringLiteral("Three"));
    ASSERT_EQ(result.extension.componentCount(), 3);
    EXPECT_EQ(result.extension.blocks().at(2), QByteArray::fromHex("0104020a"));
    EXPECT_EQ(link->engine().received().size(), 3);
}

TEST_P(DeviceDataOverWire, badRepliesEndInErrorProcessing)
{
    tDeviceData unterminated = ZkTest::makeRecord(QString());
    unterminated.name.fill('N');
    const QByteArray good = v2Reply(ZkTest::makeRecord(QStringLiteral("Ok")));
    struct Case
    {
        const char *what;
        QByteArray payload;
        std::optional<Reason> failure;
        QString logged;
    };
    const Case cases[] = {
        {"69 bytes",
         good.left(69),
         Reason::ErrorProcessing,
         QStringLiteral("Size of received data is too small: 69")},
        {"70 bytes", good, std::nullopt, {}},
        {"no header bytes",
         ZkTest::makeRecord(QStringLiteral("x")).toBytes(),
         Reason::ErrorProcessing,
         QStringLiteral("Size of received data is too small: 68")},
        {"empty",
         QByteArray(),
         Reason::ErrorProcessing,
         QStringLiteral("Size of received data is too small: 0")},
        {"flag set",
         v2Reply(ZkTest::makeRecord(QStringLiteral("Ok")), {}, 0x04),
         Reason::ErrorProcessing,
         {}},
        {"name without end",
         v2Reply(unterminated),
         Reason::ErrorProcessing,
         QStringLiteral("Received invalid data.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZkTest::LogCapture log;
        link->engine().cannedResponder().setReply(
            Version::V2, int(V2MsgType::DeviceData), {c.payload, std::nullopt, std::nullopt});
        const auto device = makeDevice();
        const ReadResult result = runRead(new RetrieveDeviceDataRequest(device.get()));
        EXPECT_EQ(result.failure, c.failure);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
        }
        if (!c.failure) {
            EXPECT_TRUE(result.extension.blocks().value(0).isEmpty());
        }
    }
}

TEST_P(DeviceDataOverWire, readWithoutDeviceTakesTheFirstUniqueId)
{
    const V2DeviceCommandFactory factory(link->peer(), 1, 100);
    link->engine().cannedResponder().setReply(
        Version::V2,
        int(V2MsgType::DeviceData),
        {v2Reply(ZkTest::makeRecord(QStringLiteral("Found"))), std::nullopt, std::nullopt});
    auto *request = new RetrieveDeviceDataRequest(&factory, link->communicator());
    EXPECT_EQ(request->hostAddress(), link->peer().ip);
    const ReadResult result = runRead(request);
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.uniqueId, dataDeviceId);
}

TEST_P(DeviceDataOverWire, submittedDataReadsBackEqual)
{
    StoringResponder responder;
    link->engine().setResponder(&responder);
    const auto device = makeDevice(1, 2);

    DeviceData wanted(ZkTest::makeRecord(QStringLiteral("After"), 177));
    wanted.setSerial(4711);
    auto *submit = device->submitDeviceData(wanted, 255);
    QSignalSpy submitted(submit, &AbstractRequest::finished);
    ASSERT_TRUE(submitted.wait(5000));
    // Both members were written before the request finished.
    EXPECT_EQ(link->engine().received().size(), 2);

    auto *extension = device->submitDeviceDataExtension(QByteArray::fromHex("01040307"), 255);
    QSignalSpy extended(extension, &AbstractRequest::finished);
    ASSERT_TRUE(extended.wait(5000));

    const ReadResult result = runRead(new RetrieveDeviceDataRequest(device.get()));
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(result.data.data().value(0), std::as_const(wanted).data().first());
    EXPECT_EQ(result.data.name(), QStringLiteral("After"));
    EXPECT_EQ(result.extension.blocks().value(0), QByteArray::fromHex("01040307"));
    link->engine().setResponder(nullptr);
}

// The wire protocol drops replies from a foreign id by itself; a mock device shows that the
// request checks them too, the first reply setting the id of a request without device.
TEST(RetrieveDeviceDataRequest, answerFromAnotherUniqueIdFailsTheRead)
{
    ZkTest::ScriptedMockDevice device;
    int replies = 0;
    device.setScript([&](const DeviceCommand &cmd) {
        auto reply = device.reply(cmd, v2Reply(ZkTest::makeRecord(QStringLiteral("Ok"))));
        std::static_pointer_cast<BasicHeader>(reply.first)
            ->setUniqueId(replies++ == 0 ? 0xAAA : 0xBAD);
        return reply;
    });
    const V2DeviceCommandFactory twoComponents(ConnectionInfo(), 2, 1);
    ZkTest::LogCapture log;
    const ReadResult result
        = runRead(new RetrieveDeviceDataRequest(&twoComponents, device.communicator()));
    EXPECT_EQ(result.failure, Reason::ErrorProcessing);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "The request sent to 0xaaa was answered by 0xbad . Is there an IP conflict?")))
        << log.lines().join('\n').toStdString();
}

// Version 1 sends the bare record as block data and has no extension.
TEST(RetrieveDeviceDataRequest, versionOneReplyIsTheBareRecord)
{
    ZkTest::ScriptedMockDevice device;
    const tDeviceData record = ZkTest::makeRecord(QStringLiteral("Old"), 64);
    for (const int extra : {0, 5}) {
        SCOPED_TRACE(extra);
        device.setScript([&](const DeviceCommand &) {
            tHeaderResponse head;
            head.status = tHeaderResponse::replyBit | 0x4000; // final, no error
            head.uniqueId = device.uniqueId();
            return std::pair<AbstractHeaderPtr, QByteArray>{
                std::make_shared<ResponseHeader>(head), record.toBytes() + QByteArray(extra, 'x')};
        });
        const ReadResult result = runRead(new RetrieveDeviceDataRequest(&device));
        ASSERT_FALSE(result.failure);
        EXPECT_EQ(result.data.data().value(0), record);
        EXPECT_EQ(result.extension.componentCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports,
                         DeviceDataOverWire,
                         ::testing::ValuesIn(ZkTest::wireLinkKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
