#include <base/devices/simplecommandrequest.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/requests/simplesequentialrequest.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <tests/base/devices/testdevices.h>
#include <vector>

namespace {

using namespace Lzk;

constexpr quint32 benchDeviceId = 0xBE7C;

SimpleCommandRequest *identify(Device *device)
{
    return new SimpleCommandRequest(device, [](const AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->identifyCmd(255)};
    });
}

// Runs the request until it ends; true when it finished.
bool runToEnd(AbstractRequest *request, const std::function<void()> &send)
{
    bool ended = false;
    bool ok = false;
    QObject::connect(request, &AbstractRequest::finished, request, [&] { ended = ok = true; });
    QObject::connect(request, &AbstractRequest::failed, request, [&] { ended = true; });
    send();
    while (!ended)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

// One command to the fake device and back through the real version-2 protocol object, in
// memory and over UDP on loopback: what a live change costs the program. Median and 99th
// percentile per round trip in µs.
template<typename Link>
void BM_SimpleCommandRequest_roundTrip(benchmark::State &state)
{
    Link link(benchDeviceId);
    ZkTest::WireDevice device(link.communicator(), link.peer(), benchDeviceId);
    std::vector<double> micros;
    QElapsedTimer clock;
    for (auto _ : state) {
        auto *request = identify(&device);
        clock.start();
        if (!runToEnd(request, [request] { request->send(); })) {
            state.SkipWithError("request failed");
            break;
        }
        micros.push_back(clock.nsecsElapsed() / 1000.0);
        link.engine().clearReceived();
    }
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.at(micros.size() / 2);
    state.counters["p99_us"] = micros.at(std::min(micros.size() - 1, micros.size() * 99 / 100));
    state.SetItemsProcessed(state.iterations());
}

// Many requests queued at once and followed by one sequential request: commands per second
// through the device's queue.
template<typename Link>
void BM_SimpleSequentialRequest_commands(benchmark::State &state)
{
    Link link(benchDeviceId);
    ZkTest::WireDevice device(link.communicator(), link.peer(), benchDeviceId);
    const int count = int(state.range(0));
    for (auto _ : state) {
        QList<AbstractRequest *> requests;
        for (int i = 0; i < count; ++i)
            requests.append(identify(&device));
        auto *all = new SimpleSequentialRequest(requests);
        const bool ok = runToEnd(all, [&requests] {
            for (AbstractRequest *request : std::as_const(requests))
                static_cast<SimpleCommandRequest *>(request)->send();
        });
        if (!ok) {
            state.SkipWithError("sequence failed");
            break;
        }
        link.engine().clearReceived();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK_TEMPLATE(BM_SimpleCommandRequest_roundTrip, ZkTest::MemoryWireLink)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SimpleCommandRequest_roundTrip, ZkTest::UdpWireLink)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SimpleSequentialRequest_commands, ZkTest::MemoryWireLink)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SimpleSequentialRequest_commands, ZkTest::UdpWireLink)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
