#include <base/devices/directlyconnecteddevice.h>
#include <base/transport/serialportlister.h>
#include <domain/config/dcruniversal.h>
#include <domain/devicemanager/devicemanager.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <ctime>
#include <memory>
#include <tests/base/devices/loopbackdevices.h>

namespace devicemanagerbench {

constexpr int nDevices = 100;
constexpr quint32 firstBenchId = 0xDB000;
constexpr quint16 ampModuleType = 130;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

class NoSerialPorts final : public Lzk::AbstractSerialPortLister
{
public:
    QList<Lzk::SerialPortRef> availablePorts() const override { return {}; }
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A hundred amplifier modules, each on its own loopback address, and a device manager that
// finds them through its watch list.
struct Fleet
{
    Fleet()
        : repo(QDir(Lzl::DCRUniversal::shippedFolder()), Lzl::DCRUniversal::shippedFnams())
        , fakes(61, nDevices, firstBenchId)
    {
        for (int i = 0; i < nDevices; ++i)
            fakes.answerDeviceData(i, ZkTest::makeRecord(QStringLiteral("Amp %1").arg(i), ampModuleType));
        bound = fakes.bind();
    }

    std::unique_ptr<Lzl::DeviceManager> startManager() const
    {
        Lzl::DeviceManager::Transports transports;
        transports.ipIntervals = ZkTest::quickIntervals(fakes.port);
        transports.ipIntervals.pollMs = 2000;
        transports.ipIntervals.connectionTimeoutMs = 7000;
        transports.portLister = std::make_shared<NoSerialPorts>();
        auto manager
            = std::make_unique<Lzl::DeviceManager>(&repo, fakes.programAddress, transports);
        manager->ipExchanger()->setWatchlist(fakes.addresses);
        return manager;
    }

    int receivedDatagrams() const
    {
        int n = 0;
        for (const auto &engine : fakes.engines)
            n += int(engine->received().size());
        return n;
    }

    void clearReceived()
    {
        for (const auto &engine : fakes.engines)
            engine->clearReceived();
    }

    Lzl::DCRUniversal repo;
    ZkTest::LoopbackDevices fakes;
    bool bound = false;
};

Fleet &fleet()
{
    ensureApplication();
    static Fleet instance;
    return instance;
}

// Waits for the manager to register every device; false on time-out.
bool registerAll(Lzl::DeviceManager &manager, int timeoutMs)
{
    int found = 0;
    QObject::connect(&manager, &Lzl::DeviceManager::deviceFound, &manager, [&found] { ++found; });
    manager.initIpPolling();
    return ZkTest::waitUntil([&found] { return found >= nDevices; }, timeoutMs);
}

void shutDown(std::unique_ptr<Lzl::DeviceManager> manager)
{
    manager->stopAllConnections();
    ZkTest::waitUntil(
        [&manager] {
            for (Lzk::DirectlyConnectedDevice *device : manager->initialisedDevices()) {
                if (manager->isProtocolBusyForConnection(device->connectionInfo()))
                    return false;
            }
            return true;
        },
        5000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_DeviceManager_registerHundredDevices(benchmark::State &state)
{
    Fleet &f = fleet();
    if (!f.bound) {
        state.SkipWithError("fake devices could not bind their addresses");
        return;
    }
    for (auto _ : state) {
        auto manager = f.startManager();
        QElapsedTimer clock;
        clock.start();
        const bool done = registerAll(*manager, 30000);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        shutDown(std::move(manager));
        if (!done) {
            state.SkipWithError("not every device was registered");
            return;
        }
    }
}
BENCHMARK(BM_DeviceManager_registerHundredDevices)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Once registered, every sync manager pulses its device: what that costs the program.
void BM_DeviceManager_pulsingHundredDevices(benchmark::State &state)
{
    Fleet &f = fleet();
    if (!f.bound) {
        state.SkipWithError("fake devices could not bind their addresses");
        return;
    }
    auto manager = f.startManager();
    if (!registerAll(*manager, 30000)) {
        state.SkipWithError("not every device was registered");
        return;
    }
    // Let the first reads of every sync manager pass.
    ZkTest::waitUntil([] { return false; }, 2000);
    constexpr int windowMs = 6000; // two pulse periods
    double requests = 0.0;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    for (auto _ : state) {
        f.clearReceived();
        const double cpuStart = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        ZkTest::waitUntil([] { return false; }, windowMs);
        const double wall = double(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(wall);
        wallSeconds += wall;
        cpuSeconds += processCpuSeconds() - cpuStart;
        requests += f.receivedDatagrams();
    }
    state.counters["requests_per_s"] = requests / wallSeconds;
    state.counters["cpu_s_per_s"] = cpuSeconds / wallSeconds;
    shutDown(std::move(manager));
}
BENCHMARK(BM_DeviceManager_pulsingHundredDevices)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace devicemanagerbench
