#include "testdevices.h"

#include <base/devices/connectionpulser.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using namespace std::chrono_literals;
using ZkTest::WireDevice;
using ZkTest::WireLink;
using State = ConnectionPulser::ConnectionState;
using Code = ConnectionPulser::ErrorCode;

constexpr quint32 pulseDeviceId = 0x9015E;

struct Pulse
{
    bool takeOver = false;
    int timeoutMs = 0;
    int period = 0;
};

class PulserOverWire : public ::testing::TestWithParam<ZkTest::WireLinkKind>
{
protected:
    PulserOverWire()
        : link(GetParam().make(pulseDeviceId))
        , device(link->communicator(), link->peer(), pulseDeviceId)
        , pulser(new ConnectionPulser(&device))
        , changes(pulser, &ConnectionPulser::connectionStateChanged)
    {}

    ~PulserOverWire() override
    {
        pulser->stopPulsing();
        link->engine().setFaults({}, 1);
        link->drain();
    }

    // Distinct pulses on the wire, resends left out.
    QList<Pulse> pulses() const
    {
        QList<Pulse> result;
        QSet<quint16> seen;
        for (const QByteArray &datagram : link->sentToDevice()) {
            const BasicHeader header(datagram);
            if (header.msgType() != int(V2MsgType::LiveMode) || seen.contains(header.seqNo()))
                continue;
            seen.insert(header.seqNo());
            const QByteArray data = header.msgData();
            result.append({data.at(1) != 0,
                           quint8(data.at(2)) | (quint8(data.at(3)) << 8),
                           quint8(data.at(4))});
        }
        return result;
    }

    bool waitForState(State state, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return pulser->state() == state; }, ms);
    }

    QList<std::pair<State, Code>> stateChanges() const
    {
        QList<std::pair<State, Code>> result;
        for (const auto &args : changes)
            result.append({args.at(0).value<State>(), args.at(1).value<Code>()});
        return result;
    }

    void rejectPulsesWith(DeviceError error)
    {
        link->engine().cannedResponder().setReply(AbstractHeader::ProtocolVersion::V2,
                                                  int(V2MsgType::LiveMode),
                                                  {{}, std::nullopt, error});
    }

    std::unique_ptr<WireLink> link;
    WireDevice device;
    ConnectionPulser *pulser; // child of the device
    QSignalSpy changes;
};

TEST_P(PulserOverWire, connectsWithTheDefaultPeriods)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
    pulser->setMonitoringPeriod(ConnectionPulser::MonitoringPeriod(10));
    EXPECT_NE(pulser->startPulsing(), nullptr);
    EXPECT_EQ(pulser->state(), State::Connecting);
    ASSERT_TRUE(waitForState(State::Connected));
    EXPECT_EQ(stateChanges(),
              (QList<std::pair<State, Code>>{{State::Connecting, Code::NoError},
                                             {State::Connected, Code::NoError}}));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "with pulsePeriod 3 s and connectionModeTimeout 7 s, forceTakeOver = false")));
    // The period is the timer's; the wire only shows it by waiting, which tests do not.
    const auto *timer = pulser->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_TRUE(timer->isActive());
    ASSERT_EQ(pulses().size(), 1);
    EXPECT_EQ(pulses().at(0).timeoutMs, 7000);
    EXPECT_EQ(pulses().at(0).period, 10);
    EXPECT_FALSE(pulses().at(0).takeOver);
}

TEST_P(PulserOverWire, skipsAPulseWhileOneIsUnanswered)
{
    FakeDevice::DeviceFaults faults;
    faults.delayMs = 300;
    link->engine().setFaults(faults, 1);
    ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
    pulser->startPulsing(20ms, 7000ms, false);
    ASSERT_TRUE(waitForState(State::Connected));
    EXPECT_TRUE(log.contains(QStringLiteral("Skipping LiveModePulse...")));
    // One period of 20 ms after another passed, yet a single pulse was in flight.
    EXPECT_EQ(pulses().size(), 1);
}

TEST_P(PulserOverWire, busyDeviceAllowsATakeOverThatIsAskedOnce)
{
    DeviceError busy(DeviceError::ErrCode::BUSY);
    busy.extraFlags = 0x01;
    rejectPulsesWith(busy);
    pulser->startPulsing(50ms, 7000ms, false);
    ASSERT_TRUE(waitForState(State::Disconnected));
    EXPECT_EQ(stateChanges().last(), std::make_pair(State::Disconnected, Code::PulseRejected));
    EXPECT_TRUE(pulser->mayTakeOver());
    // The zero pulse went out after the rejection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulses().size() == 2; }, 2000));
    EXPECT_EQ(pulses().at(1).timeoutMs, 0);

    link->engine().cannedResponder().setReply(
        AbstractHeader::ProtocolVersion::V2, int(V2MsgType::LiveMode), {});
    pulser->startPulsing(50ms, 7000ms, true);
    EXPECT_FALSE(pulser->mayTakeOver());
    ASSERT_TRUE(waitForState(State::Connected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulses().size() >= 4; }, 3000));
    EXPECT_TRUE(pulses().at(2).takeOver);
    EXPECT_FALSE(pulses().at(3).takeOver);
    pulser->stopPulsing();
}

TEST_P(PulserOverWire, otherRejectionsForbidTheTakeOver)
{
    DeviceError busyNoFlag(DeviceError::ErrCode::BUSY);
    rejectPulsesWith(busyNoFlag);
    pulser->startPulsing(50ms, 7000ms, false);
    ASSERT_TRUE(waitForState(State::Disconnected));
    EXPECT_EQ(stateChanges().last(), std::make_pair(State::Disconnected, Code::PulseRejected));
    EXPECT_FALSE(pulser->mayTakeOver());
}

TEST_P(PulserOverWire, stoppedDeviceDisconnectsAndGetsTheZeroPulse)
{
    pulser->startPulsing(3000ms, 7000ms, false);
    ASSERT_TRUE(waitForState(State::Connected));
    FakeDevice::DeviceFaults silent;
    silent.dropFirstCopies = 1000;
    link->engine().setFaults(silent, 1);
    pulser->sendPulse();
    ASSERT_TRUE(waitForState(State::Disconnected));
    EXPECT_EQ(stateChanges().last(), std::make_pair(State::Disconnected, Code::PulseTimedOut));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulses().size() == 3; }, 2000));
    EXPECT_EQ(pulses().last().timeoutMs, 0);
    EXPECT_EQ(pulses().last().period, 0);
    EXPECT_FALSE(pulses().last().takeOver);
}

TEST_P(PulserOverWire, glitchWhileConnectedStopsWithoutZeroPulse)
{
    Q_EMIT device.actionGlitch(); // disconnected: nothing happens
    EXPECT_TRUE(changes.isEmpty());
    pulser->startPulsing(3000ms, 7000ms, false);
    Q_EMIT device.actionGlitch(); // Connecting: ignored
    EXPECT_EQ(pulser->state(), State::Connecting);
    ASSERT_TRUE(waitForState(State::Connected));
    Q_EMIT device.actionGlitch();
    EXPECT_EQ(stateChanges().last(), std::make_pair(State::Disconnected, Code::GlitchDetected));
    EXPECT_FALSE(pulser->mayTakeOver());
    QTest::qWait(100);
    EXPECT_EQ(pulses().size(), 1);

    // Stopping when already disconnected sends nothing and says nothing.
    const auto before = changes.size();
    pulser->stopPulsing();
    QTest::qWait(50);
    EXPECT_EQ(changes.size(), before);
    EXPECT_EQ(pulses().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Transports,
                         PulserOverWire,
                         ::testing::ValuesIn(ZkTest::wireLinkKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
