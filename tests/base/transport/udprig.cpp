#include "udprig.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

namespace ZkTest {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return done();
}

UdpRig::UdpRig(const char *programAddress,
               const char *deviceAddress,
               Version deviceVersion,
               Version pingVersion)
    : programAddress(ip(programAddress))
    , deviceAddress(ip(deviceAddress))
    , device(this->deviceAddress)
    , deviceVersion(deviceVersion)
    , pingVersion(pingVersion)
    , engine(std::make_unique<Lzk::FakeDevice::DeviceEngine>(deviceId, deviceVersion))
{}

bool UdpRig::start(const Lzk::IpDataExchanger::Intervals &intervals)
{
    if (!front && !bindDevice())
        return false;
    auto adjusted = intervals;
    adjusted.devicePort = devicePort;
    exchanger = std::make_unique<Lzk::IpDataExchanger>(programAddress, pingVersion, adjusted);
    QSignalSpy started(exchanger.get(), &Lzk::IpDataExchanger::newProtocolStarted);
    exchanger->setWatchlist({deviceAddress});
    exchanger->init();
    return started.wait(5000);
}

bool UdpRig::restartDevice()
{
    front.reset();
    engine = std::make_unique<Lzk::FakeDevice::DeviceEngine>(deviceId, deviceVersion);
    return bindDevice();
}

bool UdpRig::bindDevice()
{
    front = std::make_unique<Lzk::FakeDevice::UdpFront>(*engine);
    if (!front->bind(deviceAddress, devicePort))
        return false;
    devicePort = front->port();
    return true;
}

} // namespace ZkTest
