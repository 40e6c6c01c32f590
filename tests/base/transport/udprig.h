#pragma once

#include <base/transport/ipdataexchanger.h>

#include <QHostAddress>

#include <functional>
#include <memory>
#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/udpfront.h>

namespace ZkTest {

// Short intervals, so that time-outs and polls pass quickly.
inline Lzk::IpDataExchanger::Intervals quickIntervals(quint16 devicePort)
{
    Lzk::IpDataExchanger::Intervals intervals;
    intervals.devicePort = devicePort;
    intervals.pollMs = 100;
    intervals.connectionTimeoutMs = 800;
    intervals.v2ReplyTimeoutMs = 100;
    return intervals;
}

inline QHostAddress ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text));
}

// Runs the event loop until `done` holds, checking it every millisecond: QTest::qWaitFor sleeps
// 10 ms between looks, which would dominate a transfer of thousands of round trips.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// A fake device in this process and an exchanger on the test's own loopback addresses: the
// exchanger's only socket is the extra one, bound to the program address, and it finds the
// device through its watch list.
class UdpRig
{
public:
    using Version = Lzk::AbstractHeader::ProtocolVersion;
    static constexpr quint32 deviceId = 0xA1B2C3D4;

    UdpRig(const char *programAddress,
           const char *deviceAddress,
           Version deviceVersion = Version::V2,
           Version pingVersion = Version::V2);

    // Binds the fake, makes the exchanger for its port and starts it; true once the device was
    // announced.
    bool start(const Lzk::IpDataExchanger::Intervals &intervals);
    bool start() { return start(quickIntervals(0)); }
    // Puts the device on its address; the first time on a free port.
    bool bindDevice();
    // A new device on the same address and port, as after a restart of the device.
    bool restartDevice();

    QHostAddress programAddress;
    QHostAddress deviceAddress;
    Lzk::ConnectionInfo device;
    quint16 devicePort = 0;
    Version deviceVersion;
    Version pingVersion;
    std::unique_ptr<Lzk::FakeDevice::DeviceEngine> engine;
    std::unique_ptr<Lzk::FakeDevice::UdpFront> front;
    std::unique_ptr<Lzk::IpDataExchanger> exchanger;
};

} // namespace ZkTest
