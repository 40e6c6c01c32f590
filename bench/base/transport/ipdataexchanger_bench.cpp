#include <base/protocol/basicheader.h>
#include <base/transport/ipdataexchanger.h>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <tests/base/transport/udprig.h>
#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/transfersupport.h>
#include <tests/fakedevice/udpfront.h>
#include <vector>

namespace {

using namespace Lzk;
using FakeDevice::DeviceEngine;
using FakeDevice::UdpFront;
using Version = AbstractHeader::ProtocolVersion;
using ZkTest::ip;

constexpr quint32 deviceId = 0xB0B0;

// Runs the event loop until `done` holds; the handlers that change what `done` reads call
// poke(). Nothing polls, so waiting costs no CPU time of its own.
class Spinner
{
public:
    Spinner()
    {
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    }

    bool run(const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        m_done = done;
        m_timeout.start(timeoutMs);
        m_loop.exec();
        m_timeout.stop();
        m_done = {};
        return done();
    }

    void poke()
    {
        if (m_done && m_done())
            m_loop.quit();
    }

private:
    QEventLoop m_loop;
    QTimer m_timeout;
    std::function<bool()> m_done;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One device in this process, found through the watch list on loopback.
struct Loopback
{
    Loopback()
        : engine(deviceId)
        , front(engine)
    {
        ok = front.bind(ip("127.29.0.7"), 0);
        IpDataExchanger::Intervals intervals;
        intervals.devicePort = front.port();
        exchanger = std::make_unique<IpDataExchanger>(ip("127.29.0.1"), Version::V2, intervals);
        QObject::connect(exchanger.get(),
                         &IpDataExchanger::newProtocolStarted,
                         exchanger.get(),
                         [this] { spinner.poke(); });
        exchanger->setWatchlist({ip("127.29.0.7")});
        exchanger->init();
        ok = ok && spinner.run([this] { return exchanger->protocolForIp(device.ip); }, 5000);
    }

    Spinner spinner;
    DeviceEngine engine;
    UdpFront front;
    std::unique_ptr<IpDataExchanger> exchanger;
    const ConnectionInfo device{ip("127.29.0.7")};
    bool ok = false;
};

// One short command and its reply over real sockets; the device answers in the same process.
void BM_IpDataExchanger_commandRoundTrip(benchmark::State &state)
{
    Loopback rig;
    if (!rig.ok) {
        state.SkipWithError("device not found on loopback");
        return;
    }
    qint64 answered = 0;
    QObject::connect(
        rig.exchanger.get(), &DeviceCommunicator::receivedResponse, rig.exchanger.get(), [&] {
            ++answered;
            rig.spinner.poke();
        });
    std::vector<double> roundTripsUs;
    quint16 seqNo = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        auto header = std::make_shared<BasicHeader>();
        header->setMsgType(BasicHeader::MsgType(17));
        header->setSeqNo(++seqNo);
        const qint64 target = answered + 1;
        clock.start();
        rig.exchanger->queueCmd(DeviceCommand(rig.device, header));
        if (!rig.spinner.run([&] { return answered >= target; }, 2000)) {
            state.SkipWithError("command not answered");
            return;
        }
        roundTripsUs.push_back(double(clock.nsecsElapsed()) / 1000.0);
        if (rig.engine.received().size() > 10000)
            rig.engine.clearReceived();
    }
    std::sort(roundTripsUs.begin(), roundTripsUs.end());
    state.counters["median_us"] = roundTripsUs[roundTripsUs.size() / 2];
    state.counters["p99_us"]
        = roundTripsUs[std::min(roundTripsUs.size() - 1, roundTripsUs.size() * 99 / 100)];
    state.SetItemsProcessed(state.iterations());
}

// Stop-and-wait block transfer of 512-byte blocks, to the device (arg 1 = 0) or from it.
void BM_IpDataExchanger_v2Transfer(benchmark::State &state)
{
    Loopback rig;
    if (!rig.ok) {
        state.SkipWithError("device not found on loopback");
        return;
    }
    const qsizetype size = qsizetype(state.range(0)) << 20;
    const bool toDevice = state.range(1) == 0;
    QByteArray data(size, '\0');
    QRandomGenerator random(7);
    for (char &byte : data)
        byte = char(random.bounded(256));
    if (!toDevice)
        rig.engine.cannedResponder().setReply(Version::V2, 6, {{}, data, std::nullopt});
    qint64 ended = 0;
    bool timedOut = false;
    QObject::connect(
        rig.exchanger.get(), &DeviceCommunicator::receivedResponse, rig.exchanger.get(), [&] {
            ++ended;
            rig.spinner.poke();
        });
    QObject::connect(
        rig.exchanger.get(), &DeviceCommunicator::cmdTimedOut, rig.exchanger.get(), [&] {
            timedOut = true;
            rig.spinner.poke();
        });
    quint16 seqNo = 0;
    for (auto _ : state) {
        const qint64 target = ended + 1;
        rig.exchanger->queueCmd(
            FakeDevice::transferCommand(rig.device, Version::V2, toDevice, data, ++seqNo));
        if (!rig.spinner.run([&] { return ended >= target || timedOut; }, 600000) || timedOut) {
            state.SkipWithError("transfer did not end with a reply");
            return;
        }
        rig.engine.clearReceived();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Devices on 127.0.1.x in a thread of their own, each sending a monitoring message ten
// times a second; the time is the exchanger thread's CPU time per 1,000 datagrams.
void BM_IpDataExchanger_monitoringOf100Devices(benchmark::State &state)
{
    constexpr int devices = 100;
    QThread fakes;
    fakes.start();
    QObject home;
    home.moveToThread(&fakes);
    std::vector<std::unique_ptr<DeviceEngine>> engines;
    std::vector<std::unique_ptr<UdpFront>> fronts;
    quint16 port = 0;
    bool bound = true;
    QMetaObject::invokeMethod(
        &home,
        [&] {
            for (int i = 0; i < devices; ++i) {
                engines.push_back(std::make_unique<DeviceEngine>(deviceId + quint32(i)));
                fronts.push_back(std::make_unique<UdpFront>(*engines.back()));
                const QHostAddress address(ip("127.0.1.1").toIPv4Address() + quint32(i));
                bound = bound && fronts.back()->bind(address, port);
                port = fronts.back()->port();
                engines.back()->startPeriodic(10, QByteArray(120, 'm'), 100);
            }
        },
        Qt::BlockingQueuedConnection);

    QList<QHostAddress> watchlist;
    for (int i = 0; i < devices; ++i)
        watchlist.append(QHostAddress(ip("127.0.1.1").toIPv4Address() + quint32(i)));
    IpDataExchanger::Intervals intervals;
    intervals.devicePort = port;
    IpDataExchanger exchanger(ip("127.0.1.200"), Version::V2, intervals);
    Spinner spinner;
    qint64 received = 0;
    QObject::connect(&exchanger, &DeviceCommunicator::receivedNonResponse, &exchanger, [&] {
        ++received;
        spinner.poke();
    });
    exchanger.setWatchlist(watchlist);
    exchanger.init();
    // Every device has heard a ping and so knows where to send.
    const bool ready = bound && spinner.run([&] { return received >= 2 * devices; }, 10000);

    for (auto _ : state) {
        if (!ready) {
            state.SkipWithError("devices not reached");
            break;
        }
        const qint64 target = received + 1000;
        const double before = threadCpuSeconds();
        spinner.run([&] { return received >= target; }, 10000);
        state.SetIterationTime(threadCpuSeconds() - before);
    }
    state.SetItemsProcessed(state.iterations() * 1000);

    QMetaObject::invokeMethod(
        &home,
        [&] {
            fronts.clear();
            engines.clear();
        },
        Qt::BlockingQueuedConnection);
    fakes.quit();
    fakes.wait();
}

BENCHMARK(BM_IpDataExchanger_commandRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IpDataExchanger_v2Transfer)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"MB", "fromDevice"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IpDataExchanger_monitoringOf100Devices)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace
