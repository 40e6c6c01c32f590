#include "testdevices.h"

#include <base/core/exception.h>
#include <base/devices/mockcommunicator.h>
#include <base/devices/simplecommandrequest.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Lzk;
using ZkTest::ScriptedMockDevice;
using Reason = AbstractRequest::FailureReason;

SimpleCommandRequest *sendIdentify(Device *device, quint8 component = 255)
{
    auto *request
        = new SimpleCommandRequest(device, [component](const AbstractDeviceCommandFactory *f) {
              return QList<DeviceCommand>{f->identifyCmd(component)};
          });
    request->send();
    return request;
}

TEST(MockDevice, answersQueuedCommandsInOrderOnLaterPasses)
{
    ScriptedMockDevice device;
    device.setAnswerDelay(20);
    QList<int> ended;
    auto *first = sendIdentify(&device, 1);
    auto *second = sendIdentify(&device, 2);
    QObject::connect(first, &AbstractRequest::finished, &device, [&] { ended.append(1); });
    QObject::connect(second, &AbstractRequest::finished, &device, [&] { ended.append(2); });
    EXPECT_TRUE(device.executed().isEmpty()); // never during queueCmd
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2; }, 3000));
    EXPECT_EQ(ended, (QList<int>{1, 2}));
    ASSERT_EQ(device.executed().size(), 2);
    EXPECT_EQ(device.executed().at(0).header->componentId(), 1);
}

TEST(MockDevice, thrownErrorsBecomeRejections)
{
    struct Case
    {
        const char *what;
        std::function<void()> raise;
        DeviceError::ErrCode code;
    };
    const Case cases[] = {
        {"device error",
         [] { throw MockDeviceError(DeviceError(DeviceError::ErrCode::BUSY)); },
         DeviceError::ErrCode::BUSY},
        {"program exception",
         [] { throw Exception(QStringLiteral("broken")); },
         DeviceError::ErrCode::INTERNAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMockDevice device;
        device.setScript([&](const DeviceCommand &) -> std::pair<AbstractHeaderPtr, QByteArray> {
            c.raise();
            return {};
        });
        auto *request = sendIdentify(&device);
        DeviceError error;
        QObject::connect(
            request, &AbstractRequest::failed, &device, [&] { error = request->error(); });
        QSignalSpy failed(request, &AbstractRequest::failed);
        ASSERT_TRUE(failed.wait(2000));
        EXPECT_EQ(failed.at(0).at(0).value<Reason>(), Reason::Rejected);
        EXPECT_EQ(error.code, c.code);
    }
}

TEST(MockDevice, offlineDeviceTimesOutAndComingBackAnnouncesItsData)
{
    ScriptedMockDevice device;
    QSignalSpy online(&device, &Device::onlineStateChanged);
    QSignalSpy data(&device, &Device::receivedDeviceData);
    device.setOnline(true);
    EXPECT_TRUE(online.isEmpty());

    device.setOnline(false);
    EXPECT_FALSE(device.isOnline());
    auto *request = sendIdentify(&device);
    QSignalSpy failed(request, &AbstractRequest::failed);
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_EQ(failed.at(0).at(0).value<Reason>(), Reason::TimedOut);
    EXPECT_TRUE(device.executed().isEmpty());

    device.setOnline(true);
    EXPECT_EQ(online.size(), 2);
    EXPECT_EQ(data.size(), 1);
}

// A simulated device removed while commands wait for their answer: its requests end as
// timed out instead of waiting for ever.
TEST(MockDevice, removedDeviceEndsItsWaitingRequestsOnce)
{
    auto device = std::make_unique<ScriptedMockDevice>();
    device->setAnswerDelay(5000);
    auto *request = sendIdentify(device.get());
    QSignalSpy failed(request, &AbstractRequest::failed);
    QSignalSpy finished(request, &AbstractRequest::finished);
    device.reset();
    ASSERT_TRUE(failed.wait(2000));
    QTest::qWait(20);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<Reason>(), Reason::TimedOut);
    EXPECT_TRUE(finished.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MockCommunicator, cancelRemovesOnlyTheFirstEqualCommand)
{
    ScriptedMockDevice device;
    device.setAnswerDelay(10);
    auto *comm = static_cast<MockCommunicator *>(device.communicator());
    const V2DeviceCommandFactory factory(ConnectionInfo(), 1, 7);
    const DeviceCommand cmd = factory.identifyCmd(255);
    QSignalSpy responses(comm, &DeviceCommunicator::receivedResponse);
    comm->queueCmd(cmd);
    comm->queueCmd(cmd);
    comm->cancelCmd(cmd);
    ASSERT_TRUE(responses.wait(2000));
    QTest::qWait(50);
    EXPECT_EQ(responses.size(), 1);
    EXPECT_EQ(device.executed().size(), 1);
}

TEST(MockCommunicator, errorHeaderIsAFinalReplyWithTheError)
{
    ScriptedMockDevice device;
    auto *comm = static_cast<MockCommunicator *>(device.communicator());
    const auto [header, block]
        = comm->buildErrorHeader(DeviceError(DeviceError::ErrCode::SYNC_LOST));
    EXPECT_TRUE(header->isError());
    EXPECT_TRUE(header->isFlagSet(0));
    EXPECT_FALSE(header->isFlagSet(1));
    EXPECT_EQ(header->uniqueId(), device.uniqueId());
    EXPECT_EQ(header->deviceError().code, DeviceError::ErrCode::SYNC_LOST);
    EXPECT_TRUE(block.isEmpty());
}

} // namespace
