#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/protocol/responseheader.h>
#include <base/protocol/tdevparheader.h>
#include <base/protocol/v1commandheader.h>
#include <base/transport/ipdataexchanger.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <tests/base/transport/fakeprocess.h>
#include <tests/base/transport/udprig.h>
#include <tests/fakedevice/lossyrelay.h>
#include <tests/fakedevice/transfersupport.h>
#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using FakeDevice::CannedResponder;
using FakeDevice::LinkFaults;
using FakeDevice::Reply;
using ZkTest::ip;
using ZkTest::quickIntervals;
using ZkTest::UdpRig;
using Version = AbstractHeader::ProtocolVersion;
using FakeDevice::randomData;
using FakeDevice::sha256Hex;
using Bit = BasicHeader::StatusBit;

QByteArray v2Message(int msgType, quint32 uniqueId, quint16 seqNo, bool reply)
{
    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(msgType));
    header.setUniqueId(uniqueId);
    header.setSeqNo(seqNo);
    header.setFlag(Bit::RES, reply);
    return header.data();
}

QByteArray v1PingReply(quint32 uniqueId, quint8 announcedVersion)
{
    return recordBytes(
        tHeaderResponse{0, tHeaderResponse::replyBit, uniqueId, 0, {announcedVersion, 0}});
}

// Sends raw datagrams to the exchanger's extra socket from a given loopback address.
void sendFrom(const QHostAddress &from, const IpDataExchanger &exchanger, const QByteArray &data)
{
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(from, 0));
    ASSERT_EQ(socket.writeDatagram(data,
                                   exchanger.extraSocket()->localAddress(),
                                   exchanger.extraSocket()->localPort()),
              data.size());
}

// An exchanger that only listens: its extra socket is up, and no ping leaves.
std::unique_ptr<IpDataExchanger> listeningExchanger(const char *address)
{
    auto exchanger = std::make_unique<IpDataExchanger>(ip(address), Version::V2, quickIntervals(9));
    exchanger->init();
    exchanger->stopSendingPing();
    return exchanger;
}

// Each queued command's ends: replies and time-outs, by sequence number.
struct Endings
{
    explicit Endings(IpDataExchanger &exchanger)
    {
        QObject::connect(&exchanger,
                         &DeviceCommunicator::receivedResponse,
                         &context,
                         [this](const DeviceCommand &cmd, const AbstractHeaderPtr &, QByteArray) {
                             log.append({cmd.header->seqNo(), true});
                         });
        QObject::connect(&exchanger,
                         &DeviceCommunicator::cmdTimedOut,
                         &context,
                         [this](const DeviceCommand &cmd) {
                             log.append({cmd.header->seqNo(), false});
                         });
    }
    int count(quint16 seqNo) const
    {
        return int(std::count_if(
            log.cbegin(), log.cend(), [seqNo](const auto &e) { return e.first == seqNo; }));
    }
    // True when the command's first ending was its reply.
    bool answeredFirst(quint16 seqNo) const
    {
        const auto first = std::find_if(
            log.cbegin(), log.cend(), [seqNo](const auto &e) { return e.first == seqNo; });
        return first != log.cend() && first->second;
    }

    QObject context;
    QList<QPair<quint16, bool>> log; // sequence number, answered
};

TEST(IpDataExchanger, findsZkfakeThroughWatchlistAndFollowsItsOnlineState)
{
    const QHostAddress program = ip("127.27.1.1");
    const QHostAddress device = ip("127.27.1.7");
    ZkTest::FakeProcess fake;
    const QStringList args{"--udp", "127.27.1.7:0", "--uid", "0xA1B2C3D4"};
    ASSERT_TRUE(fake.start(args)) << fake.error().toStdString();

    IpDataExchanger exchanger(program, Version::V2, quickIntervals(fake.port()));
    QSignalSpy started(&exchanger, &IpDataExchanger::newProtocolStarted);
    QSignalSpy online(&exchanger, &IpDataExchanger::onlineStateChanged);
    exchanger.setWatchlist({device});
    exchanger.init();

    ASSERT_TRUE(started.wait(5000));
    EXPECT_EQ(started.at(0).at(0).value<QHostAddress>(), device);
    EXPECT_EQ(started.at(0).at(1).toUInt(), 0xA1B2C3D4u);
    EXPECT_EQ(started.at(0).at(2).toInt(), int(Version::V2));
    // Loopback never gets a socket of its own; the extra one serves.
    EXPECT_TRUE(exchanger.socketEntries().isEmpty());
    EXPECT_EQ(exchanger.localIpForIpAddr(device), program);

    // Several polls answered: the arrival is the announcement, with no online report.
    QTest::qWait(500);
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(online.isEmpty());

    const quint16 port = fake.port();
    fake.stop();
    ASSERT_TRUE(online.wait(5000));
    EXPECT_EQ(online.at(0).at(0).value<QHostAddress>(), device);
    EXPECT_EQ(online.at(0).at(1).toUInt(), 0xA1B2C3D4u);
    EXPECT_FALSE(online.at(0).at(3).toBool());

    ASSERT_TRUE(
        fake.start({"--udp", QStringLiteral("127.27.1.7:%1").arg(port), "--uid", "0xA1B2C3D4"}))
        << fake.error().toStdString();
    ASSERT_TRUE(ZkTest::waitUntil([&] { return online.size() == 2; }, 5000));
    EXPECT_TRUE(online.at(1).at(3).toBool());
    EXPECT_EQ(started.size(), 1);
}

TEST(IpDataExchanger, factoryCommandsOfBothVersionsReachTheDeviceAndAreAnswered)
{
    struct Case
    {
        Version version;
        const char *program;
        const char *device;
    };
    for (const Case &c : {Case{Version::V2, "127.27.2.1", "127.27.2.7"},
                          Case{Version::V1, "127.27.3.1", "127.27.3.7"}}) {
        SCOPED_TRACE(int(c.version));
        UdpRig rig(c.program, c.device, c.version, c.version);
        const QByteArray presetReply
            = c.version == Version::V2 ? QByteArray("\x03\0\0\0", 4) : QByteArray("\x05\0", 2);
        // The active-preset query: message type 4, or version-1 parameter 47.
        rig.engine->cannedResponder().setReply(c.version,
                                               c.version == Version::V2 ? 4 : 47,
                                               Reply{presetReply, std::nullopt, std::nullopt});
        ASSERT_TRUE(rig.start());
        const auto factory = AbstractDeviceCommandFactory::createDeviceCommandFactory(
            c.version, rig.device, 1, 0x1200);
        const DeviceCommand active = factory->activePresetIdCmd();
        const QList<DeviceCommand> deviceData = factory->retrieveDeviceDataCmds();
        ASSERT_EQ(deviceData.size(), 1);

        QSignalSpy responses(rig.exchanger.get(), &DeviceCommunicator::receivedResponse);
        QSignalSpy timeouts(rig.exchanger.get(), &DeviceCommunicator::cmdTimedOut);
        rig.engine->clearReceived();
        rig.exchanger->queueCmd(active);
        rig.exchanger->queueCmd(deviceData.first());
        ASSERT_TRUE(ZkTest::waitUntil([&] { return responses.size() == 2; }, 5000));
        EXPECT_TRUE(timeouts.isEmpty());

        // The factory's bytes arrive unchanged.
        EXPECT_TRUE(rig.engine->received().contains(active.header->data()));
        EXPECT_TRUE(rig.engine->received().contains(deviceData.first().header->data()));

        const auto first = responses.at(0).at(1).value<AbstractHeaderPtr>();
        EXPECT_TRUE(responses.at(0).at(0).value<DeviceCommand>() == active);
        EXPECT_EQ(first->protocolVersion(), c.version);
        EXPECT_EQ(first->uniqueId(), UdpRig::deviceId);
        EXPECT_EQ(first->msgData(), presetReply);
        // Version 2 answers with the record, version 1 sends it by block transfer.
        const auto second = responses.at(1).at(1).value<AbstractHeaderPtr>();
        const QByteArray record
            = c.version == Version::V2 ? second->msgData() : responses.at(1).at(2).toByteArray();
        EXPECT_EQ(record, CannedResponder::deviceDataRecord());
    }
}

TEST(IpDataExchanger, transfersAMegabyteEachWay)
{
    UdpRig rig("127.27.4.1", "127.27.4.7");
    // The standard reply time-out: a loaded test machine may stall for longer than a short one.
    auto intervals = quickIntervals(0);
    intervals.v2ReplyTimeoutMs = 500;
    ASSERT_TRUE(rig.start(intervals));
    const QByteArray sent = randomData(1 << 20, 4);
    const QByteArray asked = randomData(1 << 20, 5);
    rig.engine->cannedResponder().setReply(Version::V2, 6, Reply{{}, asked, std::nullopt});

    QSignalSpy responses(rig.exchanger.get(), &DeviceCommunicator::receivedResponse);
    QSignalSpy timeouts(rig.exchanger.get(), &DeviceCommunicator::cmdTimedOut);
    rig.exchanger->queueCmd(FakeDevice::transferCommand(rig.device, Version::V2, true, sent, 1));
    rig.exchanger->queueCmd(FakeDevice::transferCommand(rig.device, Version::V2, false, {}, 2));
    ASSERT_TRUE(
        ZkTest::waitUntil([&] { return responses.size() == 2 || !timeouts.isEmpty(); }, 120000));
    ASSERT_TRUE(timeouts.isEmpty());
    EXPECT_EQ(sha256Hex(rig.engine->lastReceivedData()), sha256Hex(sent));
    EXPECT_EQ(sha256Hex(responses.at(1).at(2).toByteArray()), sha256Hex(asked));
}

TEST(IpDataExchanger, commandsNobodyCanTakeTimeOutAtOnce)
{
    UdpRig rig("127.27.5.1", "127.27.5.7");
    ASSERT_TRUE(rig.start());
    auto v1Header = std::make_shared<V1CommandHeader>(tDevParHeader::createEraseFlashHeader(), 254);
    auto v2Header = std::make_shared<BasicHeader>();
    v2Header->setMsgType(BasicHeader::MsgType(17));
    struct Case
    {
        const char *name;
        DeviceCommand cmd;
        QString logged;
    };
    const Case cases[] = {
        {"unknown host",
         DeviceCommand(ConnectionInfo(ip("127.27.5.99")), v2Header),
         "Command goes to unknown host. 127.27.5.99 Ignoring."},
        {"version-1 command at a version-2 peer",
         DeviceCommand(rig.device, v1Header),
         "pv mismatch for IP 127.27.5.7 ... protocol has pv# 1 , cmd has pv# 0 ... Faking "
         "timeout."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log;
        QSignalSpy timeouts(rig.exchanger.get(), &DeviceCommunicator::cmdTimedOut);
        QSignalSpy sent(rig.exchanger.get(), &DeviceCommunicator::cmdSent);
        rig.engine->clearReceived();
        rig.exchanger->queueCmd(c.cmd);
        ASSERT_EQ(timeouts.size(), 1);
        EXPECT_TRUE(timeouts.at(0).at(0).value<DeviceCommand>() == c.cmd);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
        QTest::qWait(150);
        EXPECT_TRUE(sent.isEmpty());
        for (const QByteArray &datagram : rig.engine->received())
            EXPECT_EQ(BasicHeader(datagram).msgType(), 0) << "only pings reach the device";
    }
}

TEST(IpDataExchanger, aDatagramOfAnotherVersionReplacesThePeersProtocol)
{
    // A version-1 device, pinged in version 1.
    UdpRig rig("127.27.6.1", "127.27.6.7", Version::V1, Version::V1);
    ASSERT_TRUE(rig.start());
    ASSERT_EQ(rig.exchanger->protocolForIp(rig.deviceAddress)->protocolVersion(), Version::V1);

    // A command the silent device never answers is pending when a version-2 message comes.
    rig.exchanger->stopSendingPing();
    rig.front->close();
    QSignalSpy timeouts(rig.exchanger.get(), &DeviceCommunicator::cmdTimedOut);
    QSignalSpy announced(rig.exchanger.get(), &IpDataExchanger::newProtocolStarted);
    DeviceCommand pending(
        rig.device,
        std::make_shared<V1CommandHeader>(tDevParHeader::createErasePresetHeader(3), 254));
    pending.timeout_ms = 5000;
    rig.exchanger->queueCmd(pending);
    sendFrom(rig.deviceAddress, *rig.exchanger, v2Message(0, 0xBEEF, 7, true));

    ASSERT_TRUE(ZkTest::waitUntil([&] { return !announced.isEmpty(); }, 3000));
    ASSERT_EQ(timeouts.size(), 1);
    EXPECT_TRUE(timeouts.at(0).at(0).value<DeviceCommand>() == pending);
    EXPECT_EQ(announced.at(0).at(1).toUInt(), 0xBEEFu);
    EXPECT_EQ(announced.at(0).at(2).toInt(), int(Version::V2));
    EXPECT_EQ(rig.exchanger->protocolForIp(rig.deviceAddress)->protocolVersion(), Version::V2);

    // A version-1 ping reply that announces version 2 keeps the version-2 object.
    sendFrom(rig.deviceAddress, *rig.exchanger, v1PingReply(0xBEEF, 1));
    QTest::qWait(100);
    EXPECT_EQ(rig.exchanger->protocolForIp(rig.deviceAddress)->protocolVersion(), Version::V2);
    EXPECT_EQ(announced.size(), 1);
}

TEST(IpDataExchanger, classifiesWhatItReceives)
{
    const auto listening = listeningExchanger("127.27.7.1");
    IpDataExchanger &exchanger = *listening;
    QSignalSpy nonResponses(&exchanger, &DeviceCommunicator::receivedNonResponse);

    QByteArray elevenBytes = v2Message(0, 1, 0, true).left(11);
    struct Case
    {
        const char *from;
        QByteArray datagram;
        QStringList logged;
        bool makesPeer;
    };
    const Case cases[] = {
        {"127.27.7.10", elevenBytes, {"Received unexpected message ( 11 bytes) from"}, false},
        {"127.27.7.11",
         v2Message(0, 0xFFFFFFFF, 0, true),
         {"Received unexpected message ( 12 bytes) from 127.27.7.11 : 00010100ffffffff00000000"},
         false},
        {"127.27.7.12",
         v1PingReply(0x42, 3),
         {"Unknown Protocol version 3 from 127.27.7.12",
          "Unsupported protocol version 3",
          "No protocol for msg ( 12 bytes) from 127.27.7.12"},
         false},
        {"127.27.7.13", v1PingReply(0x43, 0), {}, true},
        {"127.27.7.14", v2Message(0x0A, 0x44, 1, false), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        ZkTest::LogCapture log(QStringLiteral("zk.base.protocol.debug=true"));
        sendFrom(ip(c.from), exchanger, c.datagram);
        QTest::qWait(50);
        for (const QString &line : c.logged)
            EXPECT_TRUE(log.contains(line)) << log.lines().join('\n').toStdString();
        EXPECT_EQ(exchanger.protocolForIp(ip(c.from)) != nullptr, c.makesPeer);
    }
    // A message the device sends on its own is no reply.
    ASSERT_EQ(nonResponses.size(), 1);
    EXPECT_EQ(nonResponses.at(0).at(0).value<BasicHeader>().msgType(), 0x0A);
}

TEST(IpDataExchanger, turnsAwayPeersBeyondTheTable)
{
    const auto listening = listeningExchanger("127.28.0.1");
    IpDataExchanger &exchanger = *listening;
    QSignalSpy announced(&exchanger, &IpDataExchanger::newProtocolStarted);
    const quint32 base = ip("127.28.1.0").toIPv4Address();
    // Batches small enough for the socket's receive buffer.
    for (int i = 0; i < IpDataExchanger::maxPeers; i += 64) {
        for (int k = i; k < std::min(i + 64, IpDataExchanger::maxPeers); ++k)
            sendFrom(QHostAddress(base + quint32(k)), exchanger, v2Message(0, quint32(k), 0, true));
        ASSERT_TRUE(ZkTest::waitUntil(
            [&] { return announced.size() == std::min(i + 64, IpDataExchanger::maxPeers); }, 5000));
    }
    const QHostAddress further(base + quint32(IpDataExchanger::maxPeers));
    {
        ZkTest::LogCapture log;
        sendFrom(further, exchanger, v2Message(0, 0xF00D, 0, true));
        ASSERT_TRUE(ZkTest::waitUntil([&] { return !log.warnings().isEmpty(); }, 3000));
        EXPECT_TRUE(
            log.contains(QStringLiteral("Dropping datagram from %1").arg(further.toString())));
    }
    EXPECT_EQ(exchanger.protocolForIp(further), nullptr);
    EXPECT_EQ(announced.size(), IpDataExchanger::maxPeers);
    EXPECT_EQ(exchanger.findCurrentlyBestSocketForIpAddr(further), nullptr);

    // Known peers are still heard.
    ZkTest::LogCapture known;
    sendFrom(QHostAddress(base), exchanger, v2Message(0, 0, 1, true));
    QTest::qWait(50);
    EXPECT_TRUE(known.warnings().isEmpty()) << known.lines().join('\n').toStdString();
}

TEST(IpDataExchanger, aPinWithoutSocketHoldsCommandsBackUntilUnlocked)
{
    UdpRig rig("127.27.8.1", "127.27.8.7");
    ASSERT_TRUE(rig.bindDevice());
    IpDataExchanger exchanger(rig.programAddress, Version::V2, quickIntervals(rig.devicePort));
    {
        ZkTest::LogCapture log;
        EXPECT_TRUE(exchanger.localIpForIpAddr(rig.deviceAddress).isNull());
        EXPECT_TRUE(log.contains(
            QStringLiteral("udpSocketForIpAddr has to return invalid socket for 127.27.8.7")));
    }
    // Pinned before the device ever answered: no socket at all.
    exchanger.lockIp(rig.deviceAddress);
    QSignalSpy started(&exchanger, &IpDataExchanger::newProtocolStarted);
    exchanger.setWatchlist({rig.deviceAddress});
    exchanger.init();
    ASSERT_TRUE(started.wait(5000));

    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(17));
    header->setSeqNo(0x77);
    const DeviceCommand identify(rig.device, header);
    QSignalSpy responses(&exchanger, &DeviceCommunicator::receivedResponse);
    QSignalSpy timeouts(&exchanger, &DeviceCommunicator::cmdTimedOut);
    QSignalSpy sent(&exchanger, &DeviceCommunicator::cmdSent);
    exchanger.queueCmd(identify);
    ASSERT_TRUE(timeouts.wait(3000));
    EXPECT_TRUE(sent.isEmpty());

    exchanger.unlockIp(rig.deviceAddress);
    exchanger.queueCmd(identify);
    ASSERT_TRUE(responses.wait(3000));

    // Pinned to the socket that serves it now: still served.
    exchanger.lockIp(rig.deviceAddress);
    EXPECT_EQ(exchanger.localIpForIpAddr(rig.deviceAddress), rig.programAddress);
    exchanger.queueCmd(identify);
    ASSERT_TRUE(responses.wait(3000));

    // A command naming a local address without interface socket finds none: the extra socket
    // is never found by its address.
    DeviceCommand viaExtra = identify;
    viaExtra.localAddress = rig.programAddress;
    exchanger.queueCmd(viaExtra);
    ASSERT_TRUE(timeouts.wait(3000));
    EXPECT_EQ(responses.size(), 2);
    EXPECT_EQ(timeouts.size(), 2);
}

TEST(IpDataExchanger, pingsCountUpAndWrap)
{
    IpDataExchanger v2(ip("127.27.9.1"), Version::V2, quickIntervals(9));
    const QByteArray first = v2.pingCmd();
    EXPECT_EQ(first.toHex(), "00010600000000000000fe0000000000");
    for (int i = 1; i < 0xFFFF; ++i)
        v2.pingCmd();
    EXPECT_EQ(v2.pingCmd().mid(8, 2).toHex(), "ffff");
    EXPECT_EQ(v2.pingCmd().mid(8, 2).toHex(), "0000");

    IpDataExchanger v1(ip("127.27.9.1"), Version::V1, quickIntervals(9));
    const QByteArray ping = v1.pingCmd();
    ASSERT_EQ(ping.size(), 12);
    EXPECT_EQ(ping.left(10).toHex(), "00000000ffffffff0000");
}

TEST(IpDataExchanger, pendingCommandsTimeOutWhenTheExchangerGoes)
{
    UdpRig rig("127.27.10.1", "127.27.10.7");
    ASSERT_TRUE(rig.start());
    rig.front->close();
    QList<quint16> timedOut;
    QObject context;
    QObject::connect(
        rig.exchanger.get(),
        &DeviceCommunicator::cmdTimedOut,
        &context,
        [&timedOut](const DeviceCommand &cmd) { timedOut.append(cmd.header->seqNo()); });
    for (quint16 seqNo : {1, 2, 3}) {
        auto header = std::make_shared<BasicHeader>();
        header->setMsgType(BasicHeader::MsgType(17));
        header->setSeqNo(seqNo);
        rig.exchanger->queueCmd(DeviceCommand(rig.device, header));
    }
    rig.exchanger.reset();
    EXPECT_EQ(timedOut, (QList<quint16>{1, 2, 3}));
}

// A poor network and a device that restarts: whatever happens, each command ends, and a
// transfer either delivers the very bytes or times out.
TEST(IpDataExchanger, everyCommandEndsOnceThroughALossyRelay)
{
    UdpRig rig("127.27.11.1", "127.27.11.7");
    ASSERT_TRUE(rig.bindDevice());
    FakeDevice::LossyRelay relay(rig.deviceAddress, rig.devicePort);
    const QHostAddress relayAddress = ip("127.27.11.8");
    ASSERT_TRUE(relay.bind(relayAddress, 0));
    LinkFaults faults;
    faults.dropRate = 0.1;
    faults.duplicateRate = 0.1;
    faults.reorderRate = 0.1;
    faults.holdBackMs = 5;
    relay.setFaults(faults, 5);

    auto intervals = quickIntervals(relay.port());
    intervals.v2ReplyTimeoutMs = 40;
    intervals.connectionTimeoutMs = 4000;
    IpDataExchanger exchanger(rig.programAddress, Version::V2, intervals);
    QSignalSpy started(&exchanger, &IpDataExchanger::newProtocolStarted);
    exchanger.setWatchlist({relayAddress});
    exchanger.init();
    ASSERT_TRUE(ZkTest::waitUntil([&] { return !started.isEmpty(); }, 5000));

    Endings endings(exchanger);
    const ConnectionInfo device(relayAddress);
    const QByteArray sent = randomData(64 * 1024, 11);
    const QByteArray asked = randomData(64 * 1024, 12);
    rig.engine->cannedResponder().setReply(Version::V2, 6, Reply{{}, asked, std::nullopt});
    QList<quint16> seqNos;
    QByteArray received;
    QObject::connect(&exchanger,
                     &DeviceCommunicator::receivedResponse,
                     &endings.context,
                     [&](const DeviceCommand &cmd, const AbstractHeaderPtr &, const QByteArray &d) {
                         if (cmd.header->seqNo() == 101)
                             received = d;
                     });
    exchanger.queueCmd(FakeDevice::transferCommand(device, Version::V2, true, sent, 100));
    exchanger.queueCmd(FakeDevice::transferCommand(device, Version::V2, false, {}, 101));
    seqNos << 100 << 101;
    for (quint16 seqNo = 1; seqNo <= 40; ++seqNo) {
        auto header = std::make_shared<BasicHeader>();
        header->setMsgType(BasicHeader::MsgType(17));
        header->setSeqNo(seqNo);
        exchanger.queueCmd(DeviceCommand(device, header));
        seqNos << seqNo;
    }
    // The device restarts in the middle of the first transfer.
    ASSERT_TRUE(ZkTest::waitUntil([&] { return rig.engine->received().size() > 40; }, 10000));
    ASSERT_TRUE(rig.restartDevice());
    rig.engine->cannedResponder().setReply(Version::V2, 6, Reply{{}, asked, std::nullopt});

    ASSERT_TRUE(ZkTest::waitUntil(
        [&] {
            return std::all_of(
                seqNos.cbegin(), seqNos.cend(), [&](quint16 s) { return endings.count(s) > 0; });
        },
        60000));
    int answered = 0;
    for (const quint16 seqNo : std::as_const(seqNos)) {
        SCOPED_TRACE(seqNo);
        // A reply may still come after a time-out; nothing ends twice the same way.
        const int ends = endings.count(seqNo);
        EXPECT_LE(ends, 2);
        if (ends == 2) {
            EXPECT_FALSE(endings.answeredFirst(seqNo)) << "a second ending must be a late reply";
        }
        answered += endings.answeredFirst(seqNo) ? 1 : 0;
    }
    EXPECT_GT(answered, 20);
    EXPECT_GT(relay.dropped(), 0);
    EXPECT_GT(relay.duplicated(), 0);

    // The device that answered the transfer is the restarted one: it has every byte.
    if (endings.answeredFirst(100)) {
        EXPECT_EQ(sha256Hex(rig.engine->lastReceivedData()), sha256Hex(sent));
    }
    if (endings.answeredFirst(101)) {
        EXPECT_EQ(sha256Hex(received), sha256Hex(asked));
    }
}

} // namespace
