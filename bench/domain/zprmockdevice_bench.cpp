#include <base/binary/binaryconverter.h>
#include <base/device/devicedata.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/devicecommunicator.h>
#include <domain/config/dcruniversal.h>
#include <domain/simulated/zprmockdevice.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <tests/base/devices/testdevices.h>

namespace ZprMockBench {

// The layer's benchmark program has no application object; timers need one.
void zprBenchApplication()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

Lzk::DeviceCommand zprBenchCommand(int type, const QByteArray &payload, const QByteArray &block)
{
    auto header = std::make_shared<Lzk::BasicHeader>();
    header->setMsgType(Lzk::BasicHeader::MsgType(type));
    header->setFlag(Lzk::BasicHeader::StatusBit::EXP, true);
    header->addByteArray(payload);
    return Lzk::DeviceCommand({}, header, block);
}

// A module with six outputs answering at once, as the simulated-device dialog builds it.
struct ZprBenchRig
{
    ZprBenchRig()
        : repo(QDir(Lzl::DCRUniversal::shippedFolder()), Lzl::DCRUniversal::shippedFnams())
        , device(
              Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Bench"), 135)), &repo, 0xFFFF0000)
    {
        device.setAnswerDelay(0);
        auto preset = repo.createEmptyPresetUP(Lzk::PresetTypes::Zpr);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("input"), 4);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), 6);
        preset->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Bench"), false);
        device.setLivePreset(preset.get());
        image = device.binaryConverter()->convertPresetToBinary(*preset);
    }

    Lzl::DCRUniversal repo;
    Lzl::ZprMockDevice device;
    QByteArray image;
};

// Commands per second through the communicator: a preset store and its recall.
void BM_ZprMockDevice_storeAndRecall(benchmark::State &state)
{
    zprBenchApplication();
    ZprBenchRig rig;
    Lzk::DeviceCommunicator *communicator = rig.device.communicator();
    int answered = 0;
    int errors = 0;
    QObject::connect(communicator,
                     &Lzk::DeviceCommunicator::receivedResponse,
                     communicator,
                     [&](const Lzk::DeviceCommand &, const Lzk::AbstractHeaderPtr &reply) {
                         ++answered;
                         if (reply->isError())
                             ++errors;
                     });
    const char payloadBytes[] = {0, 0, 3, 0};
    const QByteArray slot(payloadBytes, 4);
    const char recallBytes[] = {0, 0x08, 3, 0};
    const QByteArray recall(recallBytes, 4);
    for (auto _ : state) {
        const int target = answered + 2;
        communicator->queueCmd(zprBenchCommand(6, slot, rig.image));
        communicator->queueCmd(zprBenchCommand(4, recall, {}));
        while (answered < target)
            QCoreApplication::processEvents();
    }
    if (errors)
        state.SkipWithError("the module refused a command");
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ZprMockDevice_storeAndRecall)->Unit(benchmark::kMicrosecond);

// One monitoring packet: levels, output gains from the live preset, parsing by the receiver.
void BM_ZprMockDevice_monitoringPacket(benchmark::State &state)
{
    zprBenchApplication();
    ZprBenchRig rig;
    Lzl::ZprMockDevice::resetLevelCounter();
    int packets = 0;
    QObject::connect(
        &rig.device, &Lzk::Device::receivedMonitoringData, &rig.device, [&packets] { ++packets; });
    for (auto _ : state)
        rig.device.sendMonitoringPacket();
    if (packets != int(state.iterations()))
        state.SkipWithError("a packet went missing");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZprMockDevice_monitoringPacket)->Unit(benchmark::kMicrosecond);

} // namespace ZprMockBench
