#include <base/protocol/basicheader.h>
#include <base/protocol/commandheadertype.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <tests/fakedevice/memoryexchanger.h>
#include <tests/fakedevice/plainv2protocol.h>

namespace {

using namespace Lzk;

// Every received datagram is classified; version-2 replies carry a short payload.
void BM_BasicHeader_buildAndClassify(benchmark::State &state)
{
    const QByteArray payload(state.range(0), 'p');
    quint16 seqNo = 0;
    for (auto _ : state) {
        BasicHeader header;
        header.setMsgType(BasicHeader::MsgType(2));
        header.setFlag(BasicHeader::StatusBit::RES, true);
        header.setUniqueId(0x12345678);
        header.setSeqNo(++seqNo);
        header.addByteArray(payload);
        const QByteArray datagram = header.data();
        benchmark::DoNotOptimize(determineCommandHeaderType(datagram));
        benchmark::DoNotOptimize(BasicHeader(datagram).seqNo());
    }
    state.SetItemsProcessed(state.iterations());
}

// The slowest classification: every test fails up to the CRC over the first ten bytes.
void BM_CommandHeaderType_classifyByCrc(benchmark::State &state)
{
    const QByteArray datagram = QByteArray::fromHex("2d000400ffffffff44000000");
    for (auto _ : state)
        benchmark::DoNotOptimize(determineCommandHeaderType(datagram));
    state.SetItemsProcessed(state.iterations());
}

// Commands through one protocol object whose device answers on the next turn of the event
// loop: the cost of queueing, sending, matching and ending a command.
void BM_AbstractDEProtocol_commandsAnsweredAtOnce(benchmark::State &state)
{
    const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.2")));
    FakeDevice::MemoryExchanger exchanger;
    exchanger.setResponder([](const ConnectionInfo &, const QByteArray &datagram) {
        return QList<QByteArray>{FakeDevice::makeReply(datagram, 0xA)};
    });
    qint64 answered = 0;
    QObject::connect(
        &exchanger, &DeviceCommunicator::receivedResponse, &exchanger, [&answered] { ++answered; });

    const int batch = int(state.range(0));
    quint16 seqNo = 0;
    for (auto _ : state) {
        const qint64 target = answered + batch;
        for (int i = 0; i < batch; ++i) {
            auto header = std::make_shared<BasicHeader>();
            header->setMsgType(BasicHeader::MsgType(2));
            header->setSeqNo(++seqNo);
            exchanger.queueCmd(DeviceCommand(device, header));
        }
        while (answered < target)
            QCoreApplication::processEvents();
        exchanger.clearSent();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

} // namespace

BENCHMARK(BM_BasicHeader_buildAndClassify)->Arg(16);
BENCHMARK(BM_CommandHeaderType_classifyByCrc);
BENCHMARK(BM_AbstractDEProtocol_commandsAnsweredAtOnce)->Arg(1000);
