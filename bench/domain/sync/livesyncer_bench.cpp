#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <domain/config/dcruniversal.h>
#include <domain/sync/livesyncer.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <tests/base/devices/testdevices.h>
#include <vector>

namespace {

using Lzk::TIAddr;

constexpr quint32 benchDeviceId = 0x11BE;
constexpr quint16 ampModuleType = 135;

// The layer's benchmark program has no application object; timers and sockets need one.
void application()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A working user preset, a device over UDP on loopback to the fake device, and the live syncer.
struct LiveRig
{
    LiveRig()
        : repo(QDir(Lzl::DCRUniversal::shippedFolder()), Lzl::DCRUniversal::shippedFnams())
        , preset(repo.createEmptyPresetUP(Lzk::PresetTypeId{6501}))
        , link(benchDeviceId)
        , device(link.communicator(), link.peer(), benchDeviceId)
        , syncer(preset.get(), &device)
    {
        device.setDeviceData(
            Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Bench"), ampModuleType)));
        syncer.setActive(true);
    }

    // Live messages the fake device has received so far.
    int liveDatagrams()
    {
        int n = 0;
        for (const QByteArray &datagram : link.engine().received()) {
            if (Lzk::BasicHeader(datagram).msgType() == int(Lzk::V2MsgType::LiveCmd))
                ++n;
        }
        return n;
    }

    void settle()
    {
        while (syncer.nQueued() > 0 || syncer.nPendingRequests() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Lzl::DCRUniversal repo;
    std::unique_ptr<Lzk::DPreset> preset;
    ZkTest::UdpWireLink link;
    ZkTest::WireDevice device;
    Lzl::LiveSyncer syncer;
};

void reportPercentiles(benchmark::State &state, std::vector<double> millis)
{
    if (millis.empty())
        return;
    std::sort(millis.begin(), millis.end());
    state.counters["p50_ms"] = millis.at(millis.size() / 2);
    state.counters["p99_ms"] = millis.at(std::min(millis.size() - 1, millis.size() * 99 / 100));
}

// One gain change until its datagram reaches the device: the 120 ms collection plus the way
// through the protocol object and the loopback socket.
void BM_LiveSyncer_singleChangeToDatagram(benchmark::State &state)
{
    application();
    LiveRig rig;
    const TIAddr gain{"device", "output", 0, "gain"};
    std::vector<double> millis;
    QElapsedTimer clock;
    double value = -1.0;
    for (auto _ : state) {
        const int before = rig.liveDatagrams();
        value = value < -30.0 ? -1.0 : value - 0.5;
        clock.start();
        rig.preset->writeValue(gain, value, true);
        while (rig.liveDatagrams() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        millis.push_back(clock.nsecsElapsed() / 1e6);
        rig.settle();
    }
    reportPercentiles(state, millis);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveSyncer_singleChangeToDatagram)->Iterations(40)->Unit(benchmark::kMillisecond);

// A fader dragged for one second at 60 changes a second: each change's wait until the
// datagram that carries it, and the datagrams per drag.
void BM_LiveSyncer_faderDrag60Hz(benchmark::State &state)
{
    application();
    LiveRig rig;
    const TIAddr gain{"device", "output", 0, "gain"};
    constexpr int changesPerDrag = 60;
    std::vector<double> millis;
    QElapsedTimer clock;
    double datagrams = 0;
    for (auto _ : state) {
        const int before = rig.liveDatagrams();
        // Change n sets -40 dB + n/2 dB, so a datagram's value tells which changes it carries.
        std::vector<std::pair<int, qint64>> waiting;
        int made = 0;
        qsizetype seen = rig.link.engine().received().size();
        QTimer fader;
        fader.setInterval(1000 / 60);
        QObject::connect(&fader, &QTimer::timeout, &fader, [&] {
            rig.preset->writeValue(gain, -40.0 + made * 0.5, true);
            waiting.emplace_back(made, clock.nsecsElapsed());
            if (++made == changesPerDrag)
                fader.stop();
        });
        clock.start();
        fader.start();
        while (made < changesPerDrag || !waiting.empty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
            const QList<QByteArray> &received = rig.link.engine().received();
            for (; seen < received.size(); ++seen) {
                const Lzk::BasicHeader header(received.at(seen));
                if (header.msgType() != int(Lzk::V2MsgType::LiveCmd))
                    continue;
                const Lzk::LiveCmdGroup group = Lzk::liveCmdGroupFromByteArray(header.msgData());
                if (group.isEmpty())
                    continue;
                const double gainDb = (qint32(group.first().first.value) - 800) / 10.0;
                const int carried = qRound((gainDb + 40.0) / 0.5);
                const qint64 arrived = clock.nsecsElapsed();
                std::erase_if(waiting, [&](const std::pair<int, qint64> &change) {
                    if (change.first > carried)
                        return false;
                    millis.push_back((arrived - change.second) / 1e6);
                    return true;
                });
            }
        }
        rig.settle();
        datagrams += rig.liveDatagrams() - before;
    }
    reportPercentiles(state, millis);
    state.counters["datagrams_per_drag"] = datagrams / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * changesPerDrag);
}
BENCHMARK(BM_LiveSyncer_faderDrag60Hz)->Iterations(5)->Unit(benchmark::kMillisecond);

// A fleet of amp modules, each with its own transport to its own fake device, and M changed
// parameters on every working preset at once: time until every syncer is idle again, and the
// live requests per device (ten commands a request: ceil(M / 10)).
void BM_LiveSyncer_fleetOfDevices(benchmark::State &state)
{
    application();
    const int nDevices = int(state.range(0));
    const int nChanges = int(state.range(1));
    constexpr int nOutputs = 6;
    constexpr int nBands = 12;
    const char *params[] = {"frequency", "gain", "quality"};
    Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                           Lzl::DCRUniversal::shippedFnams());
    struct Member
    {
        std::unique_ptr<Lzk::DPreset> preset;
        std::unique_ptr<ZkTest::UdpWireLink> link;
        std::unique_ptr<ZkTest::WireDevice> device;
        std::unique_ptr<Lzl::LiveSyncer> syncer;
    };
    std::vector<Member> fleet;
    for (int d = 0; d < nDevices; ++d) {
        Member m;
        m.preset = repo.createEmptyPresetUP(Lzk::PresetTypeId{6501});
        m.preset->setNChildren(TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        for (int o = 0; o < nOutputs; ++o)
            m.preset->setNChildren(TIAddr{"device", "output", o}, QStringLiteral("eq"), nBands);
        const quint32 id = benchDeviceId + 1 + quint32(d);
        m.link = std::make_unique<ZkTest::UdpWireLink>(id);
        m.device = std::make_unique<ZkTest::WireDevice>(m.link->communicator(), m.link->peer(), id);
        m.device->setDeviceData(
            Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Fleet"), ampModuleType)));
        m.syncer = std::make_unique<Lzl::LiveSyncer>(m.preset.get(), m.device.get());
        m.syncer->setActive(true);
        fleet.push_back(std::move(m));
    }
    const auto busy = [&fleet] {
        return std::any_of(fleet.begin(), fleet.end(), [](const Member &m) {
            return m.syncer->nQueued() > 0 || m.syncer->nPendingRequests() > 0;
        });
    };
    double round = 0;
    double requests = 0;
    for (auto _ : state) {
        for (Member &m : fleet)
            m.link->engine().clearReceived();
        round += 1;
        for (Member &m : fleet) {
            for (int i = 0; i < nChanges; ++i) {
                const int band = i / 3;
                const TIAddr addr{"device",
                                  "output",
                                  band / nBands % nOutputs,
                                  "eq",
                                  band % nBands,
                                  params[i % 3]};
                // Inside each parameter's range, different in every round.
                const double value = i % 3 == 0 ? 100.0 + round
                                                : (i % 3 == 1 ? -round / 10.0 : 1.0 + round / 10.0);
                m.preset->writeValue(addr, value, true);
            }
        }
        while (busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        for (Member &m : fleet) {
            QSet<quint16> seen; // resends are one request
            for (const QByteArray &datagram : m.link->engine().received()) {
                const Lzk::BasicHeader header(datagram);
                if (header.msgType() == int(Lzk::V2MsgType::LiveCmd))
                    seen.insert(header.seqNo());
            }
            requests += double(seen.size());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["requests_per_device"] = requests / double(state.iterations() * nDevices);
    state.SetItemsProcessed(state.iterations() * nDevices * nChanges);
}
BENCHMARK(BM_LiveSyncer_fleetOfDevices)
    ->Args({20, 200})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
