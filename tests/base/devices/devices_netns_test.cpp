// Run by tests/netns/zk-netns.sh inside a namespace of its own; zkfake runs in the device
// namespace on the far side of a veth pair (10.77.0.1 here, 10.77.0.2 there).

#include "testdevices.h"

#include <base/devices/simplecommandrequest.h>
#include <base/transport/ipdataexchanger.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/base/transport/fakeprocess.h>
#include <tests/base/transport/udprig.h>
#include <unistd.h>

namespace {

using namespace Lzk;
using ZkTest::ip;

constexpr quint32 deviceId = 0xA1B2C3D4;

TEST(DeviceOverNetns, broadcastFoundDeviceAnswersARequestPinnedToItsInterface)
{
    const QByteArray skip = qgetenv("ZK_NETNS_SKIP");
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    if (geteuid() != 0 || qEnvironmentVariableIsEmpty("ZK_NETNS_DEVICE"))
        GTEST_SKIP() << "not started as root by tests/netns/zk-netns.sh";

    ZkTest::FakeProcess fake;
    ASSERT_TRUE(fake.start({"--udp", "0.0.0.0:5001", "--uid", "0xA1B2C3D4"},
                           {"ip", "netns", "exec", qEnvironmentVariable("ZK_NETNS_DEVICE")}))
        << fake.error().toStdString();

    // No watch list: only the broadcast ping can find the device.
    auto intervals = ZkTest::quickIntervals(5001);
    intervals.pollMs = 200;
    intervals.connectionTimeoutMs = 3000;
    IpDataExchanger exchanger(QHostAddress(), AbstractHeader::ProtocolVersion::V2, intervals);
    QSignalSpy started(&exchanger, &IpDataExchanger::newProtocolStarted);
    exchanger.init();
    ASSERT_TRUE(started.wait(5000));
    const QHostAddress deviceAddress = started.at(0).at(0).value<QHostAddress>();
    EXPECT_EQ(deviceAddress, ip("10.77.0.2"));

    ZkTest::WireDevice device(&exchanger, ConnectionInfo(deviceAddress), deviceId);
    auto *request = new SimpleCommandRequest(&device, [](const AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->identifyCmd(255)};
    });
    request->retainLocalIp();
    EXPECT_EQ(request->localAddress(), ip("10.77.0.1"));

    // The pinned command leaves through the interface socket and is answered.
    QSignalSpy finished(request, &AbstractRequest::finished);
    QSignalSpy failed(request, &AbstractRequest::failed);
    request->send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 10000));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(failed.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
