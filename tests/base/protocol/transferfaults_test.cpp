#include <base/protocol/abstractdeprotocol.h>
#include <base/protocol/devicecommunicator.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/memoryexchanger.h>
#include <tests/fakedevice/transfersupport.h>

namespace {

using namespace Lzk;
using FakeDevice::DeviceEngine;
using FakeDevice::DeviceFaults;
using FakeDevice::LinkFaults;
using FakeDevice::MemoryExchanger;
using Version = AbstractHeader::ProtocolVersion;
using FakeDevice::randomData;
using FakeDevice::sha256Hex;

constexpr quint32 deviceId = 0xFA;
const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.5")));

DeviceCommand transferCmd(Version version, bool toDevice, const QByteArray &data, quint16 seqNo)
{
    DeviceCommand cmd = FakeDevice::transferCommand(device, version, toDevice, data, seqNo);
    // Version 1 takes the command's own time-outs; short ones keep the runs short.
    cmd.timeout_ms = 100;
    cmd.blockTimeout_ms = 100;
    return cmd;
}

enum class Outcome { Delivered, TimedOut, Either };

struct FaultCase
{
    const char *name;
    LinkFaults link;
    DeviceFaults device;
    Outcome expected;
    int seeds = 1; // the faults of one seed are the same for every seed
    bool otherUniqueId = false;
};

struct Scenario
{
    Version version;
    bool toDevice;
    FaultCase faults;
};

std::string scenarioName(const ::testing::TestParamInfo<Scenario> &info)
{
    return std::string(info.param.version == Version::V1 ? "v1_" : "v2_")
           + (info.param.toDevice ? "send_" : "receive_") + info.param.faults.name;
}

QList<Scenario> scenarios()
{
    LinkFaults lossy;
    lossy.dropRate = 0.1;
    lossy.duplicateRate = 0.1;
    lossy.reorderRate = 0.1;
    lossy.holdBackMs = 3;
    DeviceFaults restart;
    restart.restartAfterBlocks = 3;
    DeviceFaults firstCopiesLost;
    firstCopiesLost.dropFirstCopies = 1;
    DeviceFaults shuffling;
    shuffling.duplicateRate = 0.2;
    shuffling.reorderRate = 0.2;
    DeviceFaults outOfOrder;
    outOfOrder.blockFault = FakeDevice::BlockFault::OutOfOrder;
    DeviceFaults repeated;
    repeated.blockFault = FakeDevice::BlockFault::Repeated;
    DeviceFaults wrongSeqNo;
    wrongSeqNo.wrongSeqNoReplies = 1;

    const FaultCase cases[] = {
        {"lossyLink", lossy, {}, Outcome::Either, 6},
        // A device that forgets mid-way may pick the transfer up again when asked anew.
        {"restartMidway", {}, restart, Outcome::Either},
        {"firstCopiesLost", {}, firstCopiesLost, Outcome::Delivered},
        {"deviceShuffles", {}, shuffling, Outcome::Either, 6},
        {"blocksOutOfOrder", {}, outOfOrder, Outcome::Delivered},
        {"blocksRepeated", {}, repeated, Outcome::Delivered},
        {"wrongSeqNo", {}, wrongSeqNo, Outcome::Either},
        {"otherDevice", {}, {}, Outcome::TimedOut, 1, true},
    };
    QList<Scenario> all;
    for (const Version version : {Version::V1, Version::V2}) {
        for (const bool toDevice : {true, false}) {
            for (const FaultCase &c : cases)
                all.append({version, toDevice, c});
        }
    }
    return all;
}

// Whatever goes wrong on the way, a transfer ends in exactly one of two ways: the very bytes
// arrive, or the command times out. Partial data never count as finished.
class TransferUnderFaults : public ::testing::TestWithParam<Scenario>
{};

TEST_P(TransferUnderFaults, deliversExactlyTheBytesOrTimesOut)
{
    QLoggingCategory::setFilterRules(QStringLiteral("zk.base.protocol.warning=false"));
    const Scenario &s = GetParam();
    const qsizetype size = s.version == Version::V1 ? 4000 : 3000; // 8 and 6 blocks
    const int seeds = s.faults.seeds;
    int delivered = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        MemoryExchanger exchanger;
        exchanger.setProtocolFactory(FakeDevice::protocolFactoryFor(s.version));
        exchanger.setFaults(s.faults.link, quint32(seed));
        exchanger.protocolFor(device)->notifyPing(deviceId);

        DeviceEngine engine(s.faults.otherUniqueId ? deviceId + 1 : deviceId, s.version);
        engine.setFaults(s.faults.device, quint32(seed) * 7);
        engine.attachTo(exchanger, device);
        const QByteArray data = randomData(size, quint32(seed));
        if (!s.toDevice)
            engine.cannedResponder().setReply(
                s.version, s.version == Version::V1 ? 1 : 6, {{}, data, {}});

        QSignalSpy responses(&exchanger, &DeviceCommunicator::receivedResponse);
        QSignalSpy timeouts(&exchanger, &DeviceCommunicator::cmdTimedOut);
        exchanger.queueCmd(transferCmd(s.version, s.toDevice, data, quint16(seed)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !responses.isEmpty() || !timeouts.isEmpty(); }, 10000));

        if (!responses.isEmpty()) {
            ++delivered;
            EXPECT_TRUE(timeouts.isEmpty());
            EXPECT_EQ(responses.size(), 1);
            const QByteArray got
                = s.toDevice ? engine.lastReceivedData() : responses.at(0).at(2).toByteArray();
            EXPECT_EQ(sha256Hex(got), sha256Hex(data));
        } else {
            EXPECT_EQ(timeouts.size(), 1);
        }
    }
    QLoggingCategory::setFilterRules(QString());
    if (s.faults.expected == Outcome::Delivered) {
        EXPECT_EQ(delivered, seeds);
    } else if (s.faults.expected == Outcome::TimedOut) {
        EXPECT_EQ(delivered, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothVersions,
                         TransferUnderFaults,
                         ::testing::ValuesIn(scenarios()),
                         scenarioName);

} // namespace
