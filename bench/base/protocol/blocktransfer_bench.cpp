#include <base/protocol/abstractdeprotocol.h>
#include <base/protocol/devicecommunicator.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/memoryexchanger.h>
#include <tests/fakedevice/transfersupport.h>

namespace {

using namespace Lzk;
using Version = AbstractHeader::ProtocolVersion;

const ConnectionInfo benchDevice(QHostAddress(QStringLiteral("127.0.0.7")));
constexpr quint32 benchDeviceId = 0xBE;

// One whole transfer per iteration through the protocol object and the device engine, with
// every datagram delivered on the next turn of the event loop: the protocol work of a
// transfer at zero latency.
void runTransfer(benchmark::State &state, Version version, bool toDevice)
{
    FakeDevice::MemoryExchanger exchanger;
    exchanger.setProtocolFactory(FakeDevice::protocolFactoryFor(version));
    exchanger.protocolFor(benchDevice)->notifyPing(benchDeviceId);
    FakeDevice::DeviceEngine engine(benchDeviceId, version);
    engine.attachTo(exchanger, benchDevice);

    QByteArray data(state.range(0), '\0');
    QRandomGenerator random(42);
    for (char &byte : data)
        byte = char(random.bounded(256));
    if (!toDevice)
        engine.cannedResponder().setReply(version, version == Version::V1 ? 1 : 6, {{}, data, {}});

    qint64 finished = 0;
    QObject::connect(
        &exchanger, &DeviceCommunicator::receivedResponse, &exchanger, [&finished] { ++finished; });
    QObject::connect(&exchanger, &DeviceCommunicator::cmdTimedOut, &exchanger, [&state] {
        state.SkipWithError("transfer timed out");
    });
    quint16 seqNo = 0;
    for (auto _ : state) {
        const qint64 target = finished + 1;
        exchanger.queueCmd(
            FakeDevice::transferCommand(benchDevice, version, toDevice, data, ++seqNo));
        while (finished < target && !state.error_occurred())
            QCoreApplication::processEvents();
        exchanger.clearSent();
        engine.clearReceived();
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_V2DataExchangerProtocol_sendBlocks(benchmark::State &state)
{
    runTransfer(state, Version::V2, true);
}

void BM_V2DataExchangerProtocol_receiveBlocks(benchmark::State &state)
{
    runTransfer(state, Version::V2, false);
}

void BM_DataExchangerProtocol_sendBlocks(benchmark::State &state)
{
    runTransfer(state, Version::V1, true);
}

void BM_DataExchangerProtocol_receiveBlocks(benchmark::State &state)
{
    runTransfer(state, Version::V1, false);
}

} // namespace

BENCHMARK(BM_V2DataExchangerProtocol_sendBlocks)->Arg(1 << 20);
BENCHMARK(BM_V2DataExchangerProtocol_receiveBlocks)->Arg(1 << 20);
BENCHMARK(BM_DataExchangerProtocol_sendBlocks)->Arg(32256);
BENCHMARK(BM_DataExchangerProtocol_receiveBlocks)->Arg(32256);
