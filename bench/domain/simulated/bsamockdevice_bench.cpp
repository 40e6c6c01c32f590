#include <base/binary/binaryconverter.h>
#include <base/device/tdevicedata.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <domain/config/dcruniversal.h>
#include <domain/simulated/bsamockdevice.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Timers need an application object, which the layer's benchmark program does not make.
void bsaBenchApplication()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

struct BsaBenchRig
{
    explicit BsaBenchRig(int nOutputs)
        : repo(QDir(Lzl::DCRUniversal::shippedFolder()), Lzl::DCRUniversal::shippedFnams())
    {
        Lzk::tDeviceData record;
        record.deviceTypeId = 273;
        record.vendorId = 0x1D;
        record.nComponentsClaimed = 1;
        device = std::make_unique<Lzl::BsaMockDevice>(Lzk::DeviceData(record), &repo, 0xBE);
        device->setAnswerDelay(0);
        auto live = repo.createEmptyPresetUP(Lzk::PresetTypeId{252});
        live->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        device->setLivePreset(live.get());
    }

    Lzl::DCRUniversal repo;
    std::unique_ptr<Lzl::BsaMockDevice> device;
};

// One packet of the monitoring stream, built while a 16-output preset runs.
void BM_BsaMock_monitoringPacket(benchmark::State &state)
{
    bsaBenchApplication();
    BsaBenchRig rig(16);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.device->buildMonitoringPacket());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BsaMock_monitoringPacket)->Unit(benchmark::kMicrosecond);

// Store and recall of an image through the host requests and the communicator at answer
// delay 0; items are commands answered.
void BM_BsaMock_storeAndRecall(benchmark::State &state)
{
    bsaBenchApplication();
    BsaBenchRig rig(4);
    auto preset = rig.repo.createEmptyPresetUP(Lzk::PresetTypeId{252});
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), 4);
    const QByteArray image = rig.device->binaryConverter()->convertPresetToBinary(*preset);
    const Lzk::PresetInfoList::Index slot{3, false, 0};

    const auto runToEnd = [](Lzk::AbstractRequest *request) {
        bool ended = false;
        QObject::connect(
            request, &Lzk::AbstractRequest::finished, request, [&ended] { ended = true; });
        QObject::connect(
            request, &Lzk::AbstractRequest::failed, request, [&ended] { ended = true; });
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (auto _ : state) {
        runToEnd(rig.device->submitRawPresetToPresetIdx({image}, slot, false));
        runToEnd(rig.device->sendRecallRequest(slot, {}));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BsaMock_storeAndRecall)->Unit(benchmark::kMicrosecond);

} // namespace
