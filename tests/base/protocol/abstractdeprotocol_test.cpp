#include "randomdatagrams.h"

#include <base/protocol/basicheader.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <tests/fakedevice/memoryexchanger.h>
#include <tests/fakedevice/plainv2protocol.h>

namespace {

using namespace Lzk;
using FakeDevice::MemoryExchanger;
using FakeDevice::PlainV2Protocol;
using Bit = BasicHeader::StatusBit;

// Shrunk intervals; the real ones have a test each. Tests of command sequences use the long
// connection interval, so a loaded machine cannot take the device offline half-way.
constexpr int replyMs = 20;
constexpr int connectionMs = 200;
constexpr int longConnectionMs = 5000;
constexpr quint32 deviceId = 0x1111;

const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.2")));

DeviceCommand command(quint16 seqNo, const ConnectionInfo &peer = device)
{
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(2));
    header->setSeqNo(seqNo);
    header->setFlag(Bit::EXP, true);
    return DeviceCommand(peer, header);
}

QByteArray reply(quint16 seqNo, quint32 uniqueId = deviceId, std::optional<Bit> extra = {})
{
    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(2));
    header.setSeqNo(seqNo);
    header.setUniqueId(uniqueId);
    header.setFlag(Bit::RES, true);
    if (extra)
        header.setFlag(*extra, true);
    return header.data();
}

QString hexId(uint id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

// Turns off the protocol's warnings while it lives (the receive-path fuzzing makes thousands).
class QuietProtocol
{
public:
    QuietProtocol()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zk.base.protocol.warning=false"));
    }
    ~QuietProtocol() { QLoggingCategory::setFilterRules(QString()); }
};

// One device behind the in-memory transport; every signal goes into one event list, so tests
// assert order as well as counts.
struct Rig
{
    explicit Rig(int connectionTimeoutMs)
    {
        exchanger.setProtocolFactory(
            [connectionTimeoutMs](MemoryExchanger *ex, const ConnectionInfo &) {
                return new PlainV2Protocol(ex, replyMs, connectionTimeoutMs);
            });
        protocol = static_cast<PlainV2Protocol *>(exchanger.protocolFor(device));
        const auto seq
            = [](const DeviceCommand &cmd) { return QString::number(cmd.header->seqNo()); };
        QObject::connect(&exchanger,
                         &DeviceCommunicator::cmdSent,
                         &exchanger,
                         [this, seq](const DeviceCommand &cmd) {
                             events << QStringLiteral("sent ") + seq(cmd);
                         });
        QObject::connect(&exchanger,
                         &DeviceCommunicator::cmdTimedOut,
                         &exchanger,
                         [this, seq](const DeviceCommand &cmd) {
                             events << QStringLiteral("timeout ") + seq(cmd);
                         });
        QObject::connect(&exchanger,
                         &DeviceCommunicator::receivedResponse,
                         &exchanger,
                         [this, seq](const DeviceCommand &cmd,
                                     const AbstractHeaderPtr &header,
                                     const QByteArray &) {
                             EXPECT_EQ(cmd.header->seqNo(), header->seqNo());
                             events << QStringLiteral("response ") + seq(cmd);
                         });
        QObject::connect(protocol,
                         &AbstractDEProtocol::newProtocolStarted,
                         protocol,
                         [this](AbstractDEProtocol *, uint id, int version) {
                             EXPECT_EQ(version, int(AbstractHeader::ProtocolVersion::V2));
                             events << QStringLiteral("new ") + hexId(id);
                         });
        QObject::connect(protocol,
                         &AbstractDEProtocol::onlineStateChanged,
                         protocol,
                         [this](AbstractDEProtocol *, uint id, int, bool online) {
                             events << (online ? QStringLiteral("online ")
                                               : QStringLiteral("offline "))
                                           + hexId(id);
                         });
    }

    // The device answered a ping: its id is known and the listed events start empty.
    void knowDevice()
    {
        protocol->notifyPing(deviceId);
        events.clear();
    }

    bool waitFor(const QString &event, int timeoutMs = 3000)
    {
        return QTest::qWaitFor([&] { return events.contains(event); }, timeoutMs);
    }

    qsizetype count(const QString &event) const { return events.count(event); }

    // Runs `action` on the next turn of the event loop after the nth send of a command, when
    // its reply timer runs again and before that timer can fire.
    void afterSend(quint16 seqNo, int nth, const std::function<void()> &action)
    {
        auto sends = std::make_shared<int>(0);
        QObject::connect(&exchanger,
                         &DeviceCommunicator::cmdSent,
                         &exchanger,
                         [this, seqNo, nth, action, sends](const DeviceCommand &cmd) {
                             if (cmd.header->seqNo() == seqNo && ++*sends == nth)
                                 QMetaObject::invokeMethod(
                                     &exchanger, action, Qt::QueuedConnection);
                         });
    }

    MemoryExchanger exchanger;
    PlainV2Protocol *protocol = nullptr; // child of the exchanger
    QStringList events;
};

class Protocol : public ::testing::Test, public Rig
{
protected:
    Protocol()
        : Rig(longConnectionMs)
    {}
};

class ProtocolOnline : public ::testing::Test, public Rig
{
protected:
    ProtocolOnline()
        : Rig(connectionMs)
    {}
};

TEST_F(Protocol, sendsOneCommandAtATimeInQueueOrder)
{
    knowDevice();
    exchanger.queueCmd(command(1));
    exchanger.queueCmd(command(2));
    exchanger.queueCmd(command(3));
    EXPECT_EQ(events, QStringList{"sent 1"});
    EXPECT_TRUE(protocol->isBusy());
    EXPECT_EQ(protocol->queuedCount(), 2);

    protocol->processIncomingData(reply(1));
    EXPECT_EQ(events, (QStringList{"sent 1", "response 1", "sent 2"}));

    ASSERT_TRUE(waitFor("timeout 2"));
    EXPECT_EQ(count("sent 2"), 4);
    EXPECT_EQ(events.last(), "sent 3");
    EXPECT_EQ(events.indexOf("timeout 2") + 1, events.indexOf("sent 3"));

    protocol->processIncomingData(reply(3));
    EXPECT_EQ(events.last(), "response 3");
    EXPECT_FALSE(protocol->isBusy());
    EXPECT_EQ(protocol->queuedCount(), 0);
}

TEST_F(Protocol, replyAfterSecondResendEndsTheCommandAndTheNextStartsAfresh)
{
    knowDevice();
    afterSend(1, 3, [this] { protocol->processIncomingData(reply(1)); });
    exchanger.queueCmd(command(1));
    exchanger.queueCmd(command(2));
    ASSERT_TRUE(waitFor("response 1"));
    EXPECT_EQ(events.mid(0, 5),
              (QStringList{"sent 1", "sent 1", "sent 1", "response 1", "sent 2"}));

    ASSERT_TRUE(waitFor("timeout 2"));
    EXPECT_EQ(count("sent 2"), 4);
    EXPECT_EQ(count("timeout 1"), 0);
}

TEST_F(Protocol, transportNotReadyTimesCommandsOutUnsent)
{
    knowDevice();
    exchanger.setReady(false);
    exchanger.queueCmd(command(1));
    exchanger.queueCmd(command(2));
    ASSERT_TRUE(waitFor("timeout 2"));
    EXPECT_EQ(events, (QStringList{"timeout 1", "timeout 2"}));
    EXPECT_TRUE(exchanger.sent().isEmpty());

    exchanger.setReady(true);
    exchanger.queueCmd(command(3));
    EXPECT_EQ(events.last(), "sent 3");
}

TEST_F(Protocol, cancellingAQueuedCommandRemovesOnlyTheFirstEqualOne)
{
    knowDevice();
    exchanger.queueCmd(command(1));
    exchanger.queueCmd(command(2));
    exchanger.queueCmd(command(2));
    exchanger.cancelCmd(command(2));
    EXPECT_EQ(protocol->queuedCount(), 1);

    protocol->processIncomingData(reply(1));
    protocol->processIncomingData(reply(2));
    EXPECT_EQ(events, (QStringList{"sent 1", "response 1", "sent 2", "response 2"}));
    EXPECT_FALSE(protocol->isBusy());
}

TEST_F(Protocol, cancellingTheCommandInProgress)
{
    // Not abortable: no further resend, it times out at its next time-out.
    knowDevice();
    afterSend(1, 2, [this] { exchanger.cancelCmd(command(1)); });
    exchanger.queueCmd(command(1));
    ASSERT_TRUE(waitFor("timeout 1"));
    EXPECT_EQ(events, (QStringList{"sent 1", "sent 1", "timeout 1"}));

    // Abortable: it ends without a signal, the next starts, and its reply is not reported.
    events.clear();
    protocol->setCanAbort(true);
    exchanger.queueCmd(command(2));
    exchanger.queueCmd(command(3));
    exchanger.cancelCmd(command(2));
    protocol->processIncomingData(reply(2));
    EXPECT_EQ(events, (QStringList{"sent 2", "sent 3"}));

    // Equal to the finished command while idle: nothing changes, the next keeps its resends.
    protocol->processIncomingData(reply(3));
    exchanger.cancelCmd(command(3));
    exchanger.queueCmd(command(4));
    ASSERT_TRUE(waitFor("timeout 4"));
    EXPECT_EQ(count("sent 4"), 4);
    EXPECT_EQ(count("response 3"), 1);
}

TEST_F(Protocol, aCommandIsAnsweredOnce)
{
    knowDevice();
    exchanger.queueCmd(command(1));
    protocol->processIncomingData(reply(1));
    protocol->processIncomingData(reply(1));
    EXPECT_EQ(events, (QStringList{"sent 1", "response 1"}));

    // The late reply to a timed-out command still arrives, once.
    exchanger.queueCmd(command(2));
    ASSERT_TRUE(waitFor("timeout 2"));
    protocol->processIncomingData(reply(2));
    protocol->processIncomingData(reply(2));
    EXPECT_EQ(count("response 2"), 1);
    EXPECT_EQ(events.last(), "response 2");

    // A reply for no command in progress changes nothing.
    exchanger.queueCmd(command(3));
    protocol->processIncomingData(reply(1));
    EXPECT_TRUE(protocol->isBusy());
    EXPECT_EQ(events.last(), "sent 3");
}

TEST_F(Protocol, changedUniqueIdEndsTheOldDevice)
{
    knowDevice();
    exchanger.queueCmd(command(1));
    exchanger.queueCmd(command(2));
    exchanger.queueCmd(command(3));
    protocol->processIncomingData(reply(1, 0x2222));
    EXPECT_EQ(
        events,
        (QStringList{
            "sent 1", "timeout 1", "timeout 2", "timeout 3", "offline 0x1111", "online 0x2222"}));
    EXPECT_FALSE(protocol->isBusy());
    EXPECT_EQ(protocol->uniqueId(), 0x2222u);
}

TEST_F(ProtocolOnline, repliesThatAreNotFinalKeepTheDeviceOnline)
{
    knowDevice();
    quint16 seqNo = 1;
    for (const Bit bit : {Bit::EXP, Bit::WAI}) {
        SCOPED_TRACE(int(bit));
        ASSERT_TRUE(waitFor("offline 0x1111"));
        events.clear();
        exchanger.queueCmd(command(seqNo));
        protocol->processIncomingData(reply(seqNo, deviceId, bit));
        EXPECT_EQ(events, (QStringList{QStringLiteral("sent %1").arg(seqNo), "online 0x1111"}));
        EXPECT_TRUE(protocol->isBusy());
        protocol->processIncomingData(reply(seqNo));
        EXPECT_EQ(events.last(), QStringLiteral("response %1").arg(seqNo));
        ++seqNo;
    }
}

TEST_F(ProtocolOnline, onlineStateFollowsDatagramsAndSilence)
{
    // A fresh object announces the device but not as online; silence takes it offline.
    protocol->notifyPing(deviceId);
    EXPECT_EQ(events, QStringList{"new 0x1111"});
    ASSERT_TRUE(waitFor("offline 0x1111"));
    protocol->processIncomingData(QByteArray("anything"));
    EXPECT_EQ(events, (QStringList{"new 0x1111", "offline 0x1111", "online 0x1111"}));
    protocol->notifyPing(deviceId);
    EXPECT_EQ(count("online 0x1111"), 1);
}

TEST_F(ProtocolOnline, peerThatNeverAnswersGoesOfflineWithUnknownId)
{
    ASSERT_TRUE(waitFor("offline 0xffffffff"));
    EXPECT_EQ(events, QStringList{"offline 0xffffffff"});
}

TEST_F(ProtocolOnline, withoutConnectionTimeoutTheOnlineStateNeverChanges)
{
    protocol->disableConnectionTimeout();
    QSignalSpy online(protocol, &AbstractDEProtocol::onlineStateChanged);
    protocol->notifyPing(deviceId);
    EXPECT_FALSE(online.wait(3 * connectionMs));
    protocol->processIncomingData(reply(9, 0x2222));
    protocol->processIncomingData(reply(9, 0x2222));
    EXPECT_TRUE(online.isEmpty());
}

TEST_F(ProtocolOnline, longReplyTimeoutKeepsTheDeviceOnlineMeanwhile)
{
    knowDevice();
    constexpr int longReplyMs = 4 * connectionMs;
    protocol->setReplyTimeoutMs(longReplyMs);
    QElapsedTimer clock;
    clock.start();
    exchanger.queueCmd(command(1));
    ASSERT_TRUE(waitFor("offline 0x1111", 4 * longReplyMs));
    EXPECT_GE(clock.elapsed(), longReplyMs * 9 / 10);
}

TEST_F(Protocol, prepareForDeletionEndsEveryPendingCommand)
{
    knowDevice();
    exchanger.queueCmd(command(1));
    exchanger.queueCmd(command(2));
    exchanger.queueCmd(command(3));
    protocol->prepareForDeletion();
    EXPECT_EQ(events, (QStringList{"sent 1", "timeout 1", "timeout 2", "timeout 3"}));
    EXPECT_FALSE(protocol->isBusy());
}

// A receiver that queues a command from inside a time-out or offline notification: the old
// command's state is gone first, the queue advances only after the notification, and the new
// command keeps its own reply timer.
TEST(ProtocolReentrancy, commandQueuedFromANotificationRunsNormally)
{
    enum class Trigger { CommandTimeout, Silence, IdChange };
    const struct
    {
        const char *name;
        Trigger trigger;
        bool fullQueue;
        QStringList before; // commands' events before the new one (seq 9) is first sent
    } cases[] = {
        {"time-out, empty queue",
         Trigger::CommandTimeout,
         false,
         {"sent 1", "sent 1", "sent 1", "sent 1", "timeout 1"}},
        {"time-out, full queue",
         Trigger::CommandTimeout,
         true,
         {"sent 1",
          "sent 1",
          "sent 1",
          "sent 1",
          "timeout 1",
          "sent 2",
          "sent 2",
          "sent 2",
          "sent 2",
          "timeout 2"}},
        {"silence, empty queue", Trigger::Silence, false, {}},
        {"id change, full queue", Trigger::IdChange, true, {"sent 1", "timeout 1", "timeout 2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the silence case waits for the connection time-out.
        Rig rig(c.trigger == Trigger::Silence ? connectionMs : longConnectionMs);
        rig.knowDevice();
        bool queued = false;
        const auto queueFromInside = [&] {
            if (queued)
                return;
            queued = true;
            EXPECT_FALSE(rig.protocol->isBusy());
            rig.exchanger.queueCmd(command(9));
            // Nothing has started yet, neither the new command nor a queued one.
            EXPECT_TRUE(rig.events.last().startsWith(QLatin1String("timeout"))
                        || rig.events.last().startsWith(QLatin1String("offline")));
        };
        if (c.trigger == Trigger::CommandTimeout) {
            QObject::connect(&rig.exchanger,
                             &DeviceCommunicator::cmdTimedOut,
                             &rig.exchanger,
                             [&](const DeviceCommand &cmd) {
                                 if (cmd.header->seqNo() == 1)
                                     queueFromInside();
                             });
        } else {
            QObject::connect(rig.protocol,
                             &AbstractDEProtocol::onlineStateChanged,
                             rig.protocol,
                             [&](AbstractDEProtocol *, uint, int, bool online) {
                                 if (!online)
                                     queueFromInside();
                             });
        }
        if (c.trigger != Trigger::Silence) {
            rig.exchanger.queueCmd(command(1));
            if (c.fullQueue)
                rig.exchanger.queueCmd(command(2));
        }
        if (c.trigger == Trigger::IdChange)
            rig.protocol->processIncomingData(reply(1, 0x2222));

        ASSERT_TRUE(rig.waitFor("timeout 9"));
        EXPECT_TRUE(queued);
        const QStringList commandEvents
            = rig.events.filter(QRegularExpression("^(sent|timeout|response) "));
        const QStringList newCommand{"sent 9", "sent 9", "sent 9", "sent 9", "timeout 9"};
        EXPECT_EQ(commandEvents, c.before + newCommand);
        if (c.trigger == Trigger::IdChange) {
            EXPECT_EQ(rig.events.indexOf("online 0x2222"), rig.events.indexOf("sent 9") + 1);
        }
    }
}

// Random and cut datagrams into the receive path of an idle protocol: nothing is reported.
TEST_F(Protocol, randomDatagramsReportNothing)
{
    const QuietProtocol quiet;
    QSignalSpy progressed(protocol, &AbstractDEProtocol::cmdProgressed);
    RandomDatagrams datagrams(
        4711,
        {reply(1), reply(2, 0x2222, Bit::EXP), QByteArray::fromHex("2d000080feca00002200abcd")});
    for (int i = 0; i < 100000; ++i) {
        const QByteArray data = datagrams.next();
        protocol->processIncomingData(data);
    }
    EXPECT_TRUE(events.filter(QStringLiteral("response")).isEmpty());
    EXPECT_TRUE(progressed.isEmpty());
    EXPECT_FALSE(protocol->isBusy());
}

// The real reply interval: sent at 0, resent at about 500, 1000 and 1500 ms, timed out at
// about 2000 ms.
TEST(ProtocolRealIntervals, resendsEvery500MsAndGivesUpAfter2000)
{
    MemoryExchanger exchanger;
    QSignalSpy timedOut(&exchanger, &DeviceCommunicator::cmdTimedOut);
    exchanger.protocolFor(device)->notifyPing(deviceId);
    exchanger.queueCmd(command(5));
    ASSERT_TRUE(timedOut.wait(6000));
    EXPECT_EQ(timedOut.first().first().value<DeviceCommand>(), command(5));

    const auto &sent = exchanger.sent();
    ASSERT_EQ(sent.size(), 4);
    for (qsizetype i = 1; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const qint64 gap = sent[i].atMs - sent[i - 1].atMs;
        EXPECT_GE(gap, 450);
        EXPECT_LT(gap, 1500);
    }
    const qint64 toTimeout = exchanger.elapsedMs() - sent.first().atMs;
    EXPECT_GE(toTimeout, 1900);
    EXPECT_LT(toTimeout, 5000);
}

// The real connection interval: about 5000 ms of silence takes the device offline.
TEST(ProtocolRealIntervals, goesOfflineAfter5000MsOfSilence)
{
    MemoryExchanger exchanger;
    AbstractDEProtocol *protocol = exchanger.protocolFor(device);
    QSignalSpy started(protocol, &AbstractDEProtocol::newProtocolStarted);
    QSignalSpy online(protocol, &AbstractDEProtocol::onlineStateChanged);
    QElapsedTimer clock;
    clock.start();
    protocol->notifyPing(deviceId);
    ASSERT_EQ(started.size(), 1);
    ASSERT_TRUE(online.wait(9000));
    EXPECT_GE(clock.elapsed(), 4750);
    EXPECT_EQ(online.first().at(1).toUInt(), deviceId);
    EXPECT_FALSE(online.first().at(3).toBool());
}

// Loss, repeats and reordering on the link: every command ends exactly once, by its reply or
// its time-out; a late reply may follow a time-out, once. Cancelled ones end silently.
TEST(ProtocolLossyLink, everyCommandEndsExactlyOnce)
{
    const ConnectionInfo peers[]
        = {device, ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.3")))};
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        MemoryExchanger exchanger;
        exchanger.setProtocolFactory([](MemoryExchanger *ex, const ConnectionInfo &) {
            return new PlainV2Protocol(ex, replyMs, longConnectionMs);
        });
        exchanger.setFaults({.dropRate = 0.25,
                             .duplicateRate = 0.2,
                             .reorderRate = 0.2,
                             .holdBackMs = 30,
                             .maxDelayMs = 8},
                            seed);
        exchanger.setResponder([](const ConnectionInfo &peer, const QByteArray &datagram) {
            return QList<QByteArray>{FakeDevice::makeReply(datagram, peer == device ? 0xA : 0xB)};
        });

        using Key = QPair<QString, int>;
        QHash<Key, QStringList> endings;
        auto key = [](const DeviceCommand &cmd) {
            return Key(cmd.connection.toString(), cmd.header->seqNo());
        };
        QObject::connect(&exchanger,
                         &DeviceCommunicator::cmdTimedOut,
                         &exchanger,
                         [&](const DeviceCommand &cmd) { endings[key(cmd)] << "timeout"; });
        QObject::connect(&exchanger,
                         &DeviceCommunicator::receivedResponse,
                         &exchanger,
                         [&](const DeviceCommand &cmd,
                             const AbstractHeaderPtr &,
                             const QByteArray &) { endings[key(cmd)] << "response"; });

        constexpr int perPeer = 60;
        QList<Key> cancelled;
        for (int i = 0; i < perPeer; ++i) {
            for (const ConnectionInfo &peer : peers)
                exchanger.queueCmd(command(quint16(i), peer));
        }
        for (int i = 7; i < perPeer; i += 7) {
            exchanger.cancelCmd(command(quint16(i), peers[i % 2]));
            cancelled << Key(peers[i % 2].toString(), i);
        }
        const qsizetype expectedEnded = 2 * perPeer - cancelled.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return endings.size() == expectedEnded; }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exchanger.pendingDeliveries() == 0; }, 5000));

        for (const ConnectionInfo &peer : peers) {
            for (int i = 0; i < perPeer; ++i) {
                const Key k(peer.toString(), i);
                SCOPED_TRACE(QStringLiteral("%1 #%2").arg(k.first).arg(i).toStdString());
                const QStringList ends = endings.value(k);
                if (cancelled.contains(k)) {
                    EXPECT_TRUE(ends.isEmpty());
                    continue;
                }
                const bool once = ends.size() == 1;
                const bool lateReply = ends == QStringList{"timeout", "response"};
                EXPECT_TRUE(once || lateReply) << ends.join(QLatin1Char(',')).toStdString();
            }
        }
    }
}

} // namespace
