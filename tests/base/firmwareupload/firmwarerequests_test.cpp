#include "firmwaretestsupport.h"

#include <base/firmwareupload/firmwareuploadrequest.h>
#include <base/firmwareupload/firmwareversionrequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/responseheader.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <tests/fakedevice/firmwareresponder.h>
#include <tests/fakedevice/transfersupport.h>
#include <tests/support/logcapture.h>
#include <tests/support/tempfiles.h>

namespace {

using namespace Lzk;
using FakeDevice::ComponentVersions;
using Reason = AbstractRequest::FailureReason;

TEST(FirmwareVersionRequest, readsThreeWordsBehindTwoBytesAndZerosPastTheEnd)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        FirmwareVersionNumber firmware;
        FirmwareVersionNumber current;
        FirmwareVersionNumber required;
    };
    const QByteArray full
        = FakeDevice::FirmwareResponder::versionReply({0x02030405, 0x01000007, 0x01000009});
    const Case cases[] = {
        {"little-endian words, most significant byte first part",
         QByteArray::fromHex("0000"
                             "04030201"
                             "08070605"
                             "0c0b0a09"),
         {1, 2, 3, 4},
         {5, 6, 7, 8},
         {9, 10, 11, 12}},
        {"a 10-byte reply has no required version",
         QByteArray::fromHex("ffff"
                             "04030201"
                             "08070605"),
         {1, 2, 3, 4},
         {5, 6, 7, 8},
         {0, 0, 0, 0}},
        {"a full 70-byte reply", full, {2, 3, 4, 5}, {1, 0, 0, 7}, {1, 0, 0, 9}},
        {"an empty reply", QByteArray(), {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"bytes past 70 are ignored",
         full + QByteArray(40, '\x7f'),
         {2, 3, 4, 5},
         {1, 0, 0, 7},
         {1, 0, 0, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareVersionEntry entry = FirmwareVersionRequest::parseReply(c.data);
        EXPECT_EQ(FirmwareVersionNumber::fromUint32(entry.firmwareVersion), c.firmware);
        EXPECT_EQ(FirmwareVersionNumber::fromUint32(entry.currentBootloaderVersion), c.current);
        EXPECT_EQ(FirmwareVersionNumber::fromUint32(entry.requiredBootloaderVersion), c.required);
    }
}

TEST(FirmwareVersionRequest, asksEachComponentAndKeepsTheirReplies)
{
    ZkTest::MemoryWireLink link(ZkTest::firmwareDeviceId);
    FakeDevice::FirmwareResponder responder(&link.engine().cannedResponder());
    responder.setComponents(
        {{0x02000001, 0x01000001, 0x01000002}, {0x02000003, 0x01000004, 0x01000005}});
    link.engine().setResponder(&responder);
    ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId, 2);

    auto *request = new FirmwareVersionRequest(&device);
    QSignalSpy finished(request, &AbstractRequest::finished);
    std::vector<FirmwareVersionNumber> seen;
    QObject::connect(request, &AbstractRequest::finished, request, [&] {
        for (int i = 0; i < request->entryCount(); ++i) {
            seen.push_back(request->firmwareVersion(i));
            seen.push_back(request->currentBootloaderVersion(i));
            seen.push_back(request->requiredBootloaderVersion(i));
        }
    });
    request->send();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(
        seen,
        (std::vector<FirmwareVersionNumber>{
            {2, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}, {1, 0, 0, 4}, {1, 0, 0, 5}}));
    EXPECT_EQ(responder.versionQueries(), 2);

    // The query on the wire: a device-data request whose payload is the 32-bit value 1.
    const QList<QByteArray> sent = link.sentToDevice();
    ASSERT_EQ(sent.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const BasicHeader header(sent.at(i));
        EXPECT_EQ(header.msgType(), 2);
        EXPECT_TRUE(header.isFlagSet(BasicHeader::StatusBit::REQ));
        EXPECT_TRUE(header.isFlagSet(BasicHeader::StatusBit::EXP));
        EXPECT_EQ(header.componentId(), i);
        EXPECT_EQ(header.msgData(), QByteArray::fromHex("01000000"));
    }
    link.drain();
}

// Neither case can ever collect a reply per component, so waiting would never end.
TEST(FirmwareVersionRequest, failsAtOnceWhenNoReplyCanBeCounted)
{
    ZkTest::LogCapture log;
    {
        SCOPED_TRACE("a device without components");
        ZkTest::MemoryWireLink link(ZkTest::firmwareDeviceId);
        ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId, 0);
        auto *request = new FirmwareVersionRequest(&device);
        QSignalSpy failed(request, &AbstractRequest::failed);
        request->send();
        ASSERT_TRUE(failed.wait(1000));
        EXPECT_EQ(failed.at(0).at(0).value<Reason>(), Reason::ErrorProcessing);
        EXPECT_TRUE(link.sentToDevice().isEmpty());
    }
    {
        SCOPED_TRACE("a reply in message version 1");
        ZkTest::ScriptedMockDevice device;
        device.setScript([](const DeviceCommand &) -> std::pair<AbstractHeaderPtr, QByteArray> {
            tHeaderResponse record;
            record.status = tHeaderResponse::replyBit | 0x4000; // a reply without error
            return {std::make_shared<ResponseHeader>(record), {}};
        });
        auto *request = new FirmwareVersionRequest(&device);
        QSignalSpy failed(request, &AbstractRequest::failed);
        QSignalSpy finished(request, &AbstractRequest::finished);
        request->send();
        ASSERT_TRUE(failed.wait(1000));
        EXPECT_EQ(failed.at(0).at(0).value<Reason>(), Reason::ErrorProcessing);
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_TRUE(
            log.contains(QStringLiteral("Received answer in unsupported protocol version")));
    }
}

TEST(FirmwareUploadRequest, writesTheImageIntoEveryComponentAndCountsTheirReplies)
{
    ZkTest::MemoryWireLink link(ZkTest::firmwareDeviceId);
    FakeDevice::FirmwareResponder responder(&link.engine().cannedResponder());
    link.engine().setResponder(&responder);
    ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId, 3);
    const QByteArray image = FakeDevice::randomData(3000, 7);

    auto *request
        = new FirmwareUploadRequest(&device, FirmwareUploadRequest::Bootloader, image, 255);
    QSignalSpy finished(request, &AbstractRequest::finished);
    QList<double> progress;
    QObject::connect(
        request, &AbstractRequest::progressed, request, [&](double p) { progress.append(p); });
    // What the request reported when each component had its image.
    QList<double> atImage;
    QObject::connect(&responder, &FakeDevice::FirmwareResponder::imageReceived, request, [&] {
        atImage.append(progress.isEmpty() ? 0.0 : progress.last());
    });
    request->send();
    ASSERT_TRUE(finished.wait(10000));

    ASSERT_EQ(responder.images().size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(responder.images().at(i).component, i);
        EXPECT_TRUE(responder.images().at(i).bootloader);
        EXPECT_EQ(FakeDevice::sha256Hex(responder.images().at(i).data),
                  FakeDevice::sha256Hex(image));
    }
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.last(), 1.0);
    // Each command adds a third: the second transfer starts above 1/3.
    ASSERT_EQ(atImage.size(), 3);
    EXPECT_LE(atImage.at(0), 1.0 / 3 + 1e-9);
    EXPECT_GT(atImage.at(1), 1.0 / 3);
    EXPECT_GT(atImage.at(2), 2.0 / 3);
    link.drain();
}

TEST(FirmwareUploadRequest, fromFnamReadsTheWholeFileOrNothing)
{
    QTemporaryDir dir;
    const QByteArray content = FakeDevice::randomData(1500, 3);
    const QString path = ZkTest::writeFile(dir, QStringLiteral("bl.bin"), content);
    ZkTest::LogCapture log;
    ZkTest::ScriptedMockDevice device;

    std::unique_ptr<FirmwareUploadRequest> read(
        FirmwareUploadRequest::fromFnam(&device, path, FirmwareUploadRequest::Bootloader, 1));
    EXPECT_EQ(read->image(), content);
    EXPECT_EQ(read->component(), 1);
    EXPECT_EQ(read->mode(), FirmwareUploadRequest::Bootloader);

    std::unique_ptr<FirmwareUploadRequest> missing(FirmwareUploadRequest::fromFnam(
        &device, dir.filePath(QStringLiteral("none.bin")), FirmwareUploadRequest::Firmware, 255));
    EXPECT_TRUE(missing->image().isEmpty());
}

TEST(FirmwareUploadRequest, failsOnADeviceWithoutFirmwareCommands)
{
    ZkTest::LogCapture log;
    ZkTest::V1TestDevice device(nullptr, ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.1"))));
    auto *request
        = new FirmwareUploadRequest(&device, FirmwareUploadRequest::Firmware, "image", 255);
    QSignalSpy failed(request, &AbstractRequest::failed);
    request->send();
    ASSERT_TRUE(failed.wait(1000));
    EXPECT_EQ(failed.at(0).at(0).value<Reason>(), Reason::ErrorProcessing);
}

} // namespace
