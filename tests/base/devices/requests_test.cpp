#include "testdevices.h"

#include <base/devices/simplecommandrequest.h>
#include <base/protocol/abstractdeprotocol.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/requests/simplesequentialrequest.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using ZkTest::ScriptedMockDevice;
using ZkTest::WireDevice;
using ZkTest::WireLink;
using Reason = AbstractRequest::FailureReason;

constexpr quint32 requestDeviceId = 0xA11CE;

SimpleCommandRequest *identifyRequest(Device *device)
{
    return new SimpleCommandRequest(device, [](const AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->identifyCmd(255)};
    });
}

// Spies on both final signals; a request must give exactly one of them.
struct EndSpy
{
    explicit EndSpy(AbstractRequest *request)
        : finished(request, &AbstractRequest::finished)
        , failed(request, &AbstractRequest::failed)
    {}
    bool waitForEnd(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return finished.size() + failed.size() > 0; }, ms);
    }
    // Lets late replies and time-outs arrive; the request must stay ended once.
    void settle(int ms = 100) { QTest::qWait(ms); }
    std::optional<Reason> reason() const
    {
        if (failed.size() != 1)
            return std::nullopt;
        return failed.at(0).at(0).value<Reason>();
    }
    QSignalSpy finished;
    QSignalSpy failed;
};

class RequestOverWire : public ::testing::TestWithParam<ZkTest::WireLinkKind>
{
protected:
    RequestOverWire()
        : link(GetParam().make(requestDeviceId))
        , device(link->communicator(), link->peer(), requestDeviceId)
    {}

    std::unique_ptr<WireLink> link;
    WireDevice device;
};

TEST_P(RequestOverWire, answeredCommandFinishesOnce)
{
    auto *request = identifyRequest(&device);
    QPointer<AbstractRequest> guard(request);
    EndSpy spy(request);
    request->send();
    EXPECT_TRUE(spy.finished.isEmpty()); // queued, never answered inside send()
    ASSERT_TRUE(spy.waitForEnd());
    spy.settle();
    EXPECT_EQ(spy.finished.size(), 1);
    EXPECT_TRUE(spy.failed.isEmpty());
    EXPECT_TRUE(guard.isNull()); // deleted itself
}

TEST_P(RequestOverWire, retainedLocalAddressIsTheSocketThatReachesTheDevice)
{
    // Loopback reaches the device through the exchanger's extra socket, which only the UDP
    // transport has; the in-memory one yields no address.
    auto *request = identifyRequest(&device);
    request->retainLocalIp();
    EXPECT_EQ(request->localAddress(), link->programAddress());
    delete request;
}

TEST_P(RequestOverWire, silentDeviceTimesOutAfterTheResends)
{
    FakeDevice::DeviceFaults faults;
    faults.dropFirstCopies = 1000;
    link->engine().setFaults(faults, 1);
    auto *request = identifyRequest(&device);
    EndSpy spy(request);
    request->send();
    ASSERT_TRUE(spy.waitForEnd(10000));
    spy.settle();
    EXPECT_EQ(spy.reason(), Reason::TimedOut);
    EXPECT_TRUE(spy.finished.isEmpty());
    // The first send and every resend reached the device.
    EXPECT_EQ(link->engine().received().size(), 1 + AbstractDEProtocol::maxResends);
}

TEST_P(RequestOverWire, errorReplyIsRejectedWithTheDeviceError)
{
    link->engine().cannedResponder().setReply(
        AbstractHeader::ProtocolVersion::V2,
        int(V2MsgType::Identify),
        {{}, std::nullopt, DeviceError(DeviceError::ErrCode::BUSY)});
    auto *request = identifyRequest(&device);
    EndSpy spy(request);
    DeviceError seen;
    double progressSeen = 0;
    QObject::connect(request, &AbstractRequest::failed, &device, [&] {
        seen = request->error(); // readable during the final signal
        progressSeen = request->progress();
    });
    request->send();
    ASSERT_TRUE(spy.waitForEnd());
    spy.settle();
    EXPECT_EQ(spy.reason(), Reason::Rejected);
    EXPECT_EQ(seen.code, DeviceError::ErrCode::BUSY);
    EXPECT_EQ(progressSeen, 1.0);
}

TEST_P(RequestOverWire, abortEndsOnceAndTheLateReplyReachesNobody)
{
    FakeDevice::DeviceFaults faults;
    faults.delayMs = 400;
    link->engine().setFaults(faults, 1);
    auto *request = identifyRequest(&device);
    EndSpy spy(request);
    request->send();
    // On the wire, not yet answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->engine().received().isEmpty(); }, 2000));
    request->abort();
    EXPECT_EQ(spy.reason(), Reason::Aborted);
    // The reply arrives after the request is gone.
    spy.settle(800);
    EXPECT_EQ(spy.failed.size(), 1);
    EXPECT_TRUE(spy.finished.isEmpty());
}

TEST_P(RequestOverWire, commandToEveryMemberFinishesAfterTheLastReply)
{
    WireDevice twoMembers(link->communicator(), link->peer(), requestDeviceId, 1, 2);
    auto *request = identifyRequest(&twoMembers);
    EndSpy spy(request);
    request->send();
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.finished.size(), 1);
    EXPECT_EQ(link->engine().received().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Transports,
                         RequestOverWire,
                         ::testing::ValuesIn(ZkTest::wireLinkKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SimpleCommandRequest, withoutCommandsFailsOnTheNextPass)
{
    ScriptedMockDevice device;
    auto *request = new SimpleCommandRequest(
        &device, [](const AbstractDeviceCommandFactory *) { return QList<DeviceCommand>{}; });
    EndSpy spy(request);
    request->send();
    EXPECT_TRUE(spy.failed.isEmpty()); // the caller may still connect
    ASSERT_TRUE(spy.waitForEnd());
    spy.settle();
    EXPECT_EQ(spy.reason(), Reason::ErrorProcessing);
    EXPECT_TRUE(spy.finished.isEmpty());
}

TEST(SimpleCommandRequest, abortBeforeSendingDoesNothingAndTheRequestStillWorks)
{
    ScriptedMockDevice device;
    auto *request = identifyRequest(&device);
    EndSpy spy(request);
    request->abort();
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.failed.isEmpty());
    EXPECT_FALSE(request->isStarted());
    request->send();
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.finished.size(), 1);
}

TEST(SimpleCommandRequest, repliesToOtherCommandsAreIgnored)
{
    ScriptedMockDevice device;
    device.setAnswerDelay(50);
    auto *request = identifyRequest(&device);
    EndSpy spy(request);
    request->send();
    QCoreApplication::processEvents();
    ASSERT_EQ(device.executed().size(), 0);

    // Same sequence number, other block data: somebody else's command.
    const V2DeviceCommandFactory factory(ConnectionInfo(), 1, 1);
    DeviceCommand other = factory.identifyCmd(255);
    other.blockData = "other";
    request->peekAtResponse(other, device.reply(other).first, {});
    // A header-less command matches only a header-less one.
    DeviceCommand bare;
    request->peekAtResponse(bare, device.reply(bare).first, {});
    EXPECT_TRUE(spy.finished.isEmpty());
    EXPECT_FALSE(request->isFinished());

    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.finished.size(), 1);
}

// Exposes the flag test of the framework.
class FlagCheckRequest final : public BasicRequest
{
public:
    explicit FlagCheckRequest(DeviceCommunicator *c)
        : BasicRequest(c)
    {}
    using BasicRequest::validateFlags;
    void send() override {}

protected:
    void processResponse(const AbstractHeaderPtr &, const QByteArray &) override {}
};

TEST(BasicRequest, validateFlagsClearsTheAllowedBitsOnly)
{
    ScriptedMockDevice device;
    ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
    auto *allowed = new FlagCheckRequest(device.communicator());
    EndSpy allowedSpy(allowed);
    EXPECT_TRUE(allowed->validateFlags(0x28, {3, 5}));
    EXPECT_TRUE(allowed->validateFlags(0x00, {}));
    EXPECT_FALSE(allowed->isFinished());
    delete allowed;

    auto *refused = new FlagCheckRequest(device.communicator());
    EndSpy refusedSpy(refused);
    EXPECT_FALSE(refused->validateFlags(0x28, {3}));
    EXPECT_EQ(refusedSpy.reason(), Reason::ErrorProcessing);
    EXPECT_TRUE(log.contains(QStringLiteral("Received unsupported CRT flags 0b101000")));
}

// A request under the test's control: it ends when the test says so.
class ManualRequest final : public AbstractRequest
{
public:
    bool isStarted() const override { return true; }
    bool isFinished() const override { return m_done; }
    double progress() const override { return m_done ? 1.0 : m_progress; }
    DeviceError error() const override { return {}; }
    void abort() override
    {
        if (m_done)
            return;
        ++aborts;
        end(Aborted);
    }
    void setProgress(double p)
    {
        m_progress = p;
        emit progressed(p);
    }
    void end(std::optional<FailureReason> reason = std::nullopt)
    {
        m_done = true;
        deleteLater();
        if (reason)
            emit failed(*reason);
        else
            emit finished();
    }
    int aborts = 0;

private:
    bool m_done = false;
    double m_progress = 0;
};

TEST(SimpleSequentialRequest, weighsProgressAndFinishesBeforeTheLastProgress)
{
    auto *a = new ManualRequest;
    auto *b = new ManualRequest;
    auto *c = new ManualRequest;
    auto *all = new SimpleSequentialRequest({a, b, c});
    QList<QString> order;
    QList<double> progress;
    QObject::connect(all, &AbstractRequest::finished, all, [&] { order.append("finished"); });
    QObject::connect(all, &AbstractRequest::progressed, all, [&](double p) {
        order.append("progressed");
        progress.append(p);
    });
    a->end();
    b->setProgress(0.5);
    EXPECT_NEAR(all->progress(), 1.0 / 3 + 0.5 / 3, 1e-9);
    b->end();
    c->end();
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order.at(3), "finished");
    EXPECT_EQ(order.at(4), "progressed");
    EXPECT_NEAR(progress.last(), 1.0, 1e-9);
}

TEST(SimpleSequentialRequest, firstFailureAbortsTheOthersAndFailsOnce)
{
    auto *a = new ManualRequest;
    auto *b = new ManualRequest;
    auto *c = new ManualRequest;
    QPointer<ManualRequest> cGuard(c);
    auto *all = new SimpleSequentialRequest({a, b, c});
    EndSpy spy(all);
    b->end(AbstractRequest::TimedOut);
    EXPECT_EQ(spy.reason(), Reason::TimedOut);
    EXPECT_TRUE(spy.finished.isEmpty());
    ASSERT_FALSE(cGuard.isNull());
    EXPECT_EQ(cGuard->aborts, 1);
    EXPECT_TRUE(cGuard->isFinished());
}

TEST(SimpleSequentialRequest, emptyListFinishesOnTheNextPass)
{
    auto *none = new SimpleSequentialRequest({});
    EndSpy spy(none);
    EXPECT_TRUE(spy.finished.isEmpty());
    EXPECT_TRUE(none->isFinished());
    EXPECT_EQ(none->progress(), 0.0);
    ASSERT_TRUE(spy.waitForEnd());
    spy.settle();
    EXPECT_EQ(spy.finished.size(), 1);
    EXPECT_TRUE(spy.failed.isEmpty());
}

} // namespace
