#include <base/binary/binaryconverter.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <tests/base/devices/jxpresetrepo.h>
#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/testdevices.h>

namespace PresetListSyncerBench {

using namespace Lzk;

constexpr quint32 syncerBenchDeviceId = 0xBE7D;
constexpr int nComponents = 6;
constexpr PresetInfoList::Index slot{1, false, 0};

// A six-component device behind the UDP exchanger on loopback, storing what it is sent.
struct SixComponentRig
{
    SixComponentRig()
    {
        link.engine().setResponder(&responder);
        device.setDeviceData(ZkTest::JxPresetRepo::deviceData(nComponents));
        device.setBinaryConverter(&converter);
        device.setPresetPreprocessor(repo.presetPreprocessor(device.typeId()));
    }

    // Runs until the request ends; true when it finished.
    static bool runToEnd(AbstractRequest *request)
    {
        bool ended = false;
        bool ok = false;
        QObject::connect(request, &AbstractRequest::finished, request, [&] { ended = ok = true; });
        QObject::connect(request, &AbstractRequest::failed, request, [&] { ended = true; });
        while (!ended)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ok;
    }

    ZkTest::UdpWireLink link{syncerBenchDeviceId};
    ZkTest::PresetStoreResponder responder{nComponents};
    ZkTest::JxPresetRepo repo;
    ZkTest::WireDevice device{link.communicator(), link.peer(), syncerBenchDeviceId, nComponents};
    BinaryConverter converter{&repo};
    PresetListSyncerUserBase *syncer = new PresetListSyncerUserBase(&device);
    std::unique_ptr<DPreset> preset
        = repo.makePreset(QStringLiteral("Bench"), QList<int>(nComponents, 2));
};

// Runs one operation per iteration and counts the commands the device received for it.
template <typename MakeRequest>
void runOperation(benchmark::State &state, SixComponentRig &rig, MakeRequest makeRequest)
{
    int commands = 0;
    for (auto _ : state) {
        const int before = rig.responder.store().nCommands();
        if (!SixComponentRig::runToEnd(makeRequest())) {
            state.SkipWithError("request failed");
            break;
        }
        commands = rig.responder.store().nCommands() - before;
        rig.link.engine().clearReceived();
    }
    state.counters["requests"] = 1;
    state.counters["commands"] = commands;
    state.SetItemsProcessed(state.iterations());
}

// Writing a six-part preset through the syncer: one request, one part per component, each
// part a block transfer. The deferred form leaves out the list reading that would follow.
void BM_PresetListSyncer_submitSixComponentPreset(benchmark::State &state)
{
    SixComponentRig rig;
    runOperation(
        state, rig, [&rig] { return rig.syncer->submitPresetToIdx(*rig.preset, slot, true); });
}

// Reading it back: one command per component, the six images joined into one preset.
void BM_PresetListSyncer_retrieveSixComponentPreset(benchmark::State &state)
{
    SixComponentRig rig;
    if (!SixComponentRig::runToEnd(rig.syncer->submitPresetToIdx(*rig.preset, slot, true))) {
        state.SkipWithError("submit failed");
        return;
    }
    runOperation(state, rig, [&rig] { return rig.syncer->retrieveMultiPresetByIdx(slot); });
}

BENCHMARK(BM_PresetListSyncer_submitSixComponentPreset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetListSyncer_retrieveSixComponentPreset)->Unit(benchmark::kMillisecond);

} // namespace PresetListSyncerBench
