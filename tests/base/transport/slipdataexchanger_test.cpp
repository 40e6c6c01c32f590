#include <base/protocol/basicheader.h>
#include <base/transport/serialportlister.h>
#include <base/transport/slipdataexchanger.h>
#include <base/transport/slipudpport.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <tests/base/transport/rununtil.h>
#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/ptydevice.h>
#include <tests/fakedevice/slipfront.h>
#include <tests/fakedevice/transfersupport.h>
#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using FakeDevice::DeviceEngine;
using FakeDevice::PtyPair;
using FakeDevice::SlipFront;
using Bit = BasicHeader::StatusBit;

constexpr quint32 deviceId = 0x5EA1;
constexpr quint16 usbVendorId = 0x1FC9;
constexpr quint16 usbProductId = 0x80DD;
constexpr int waitMs = 20000;

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 509) & 0xFF);
    return data;
}

DeviceCommand deviceDataRequest(const SerialPortRef &port, quint16 seqNo)
{
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(2));
    header->setSeqNo(seqNo);
    header->setFlag(Bit::REQ, true);
    return DeviceCommand(ConnectionInfo(port), header);
}

// A device on the far end of a pseudo-terminal.
struct PtyDevice
{
    PtyDevice() { engine.setResponder(nullptr); }

    SerialPortRef port() const { return SerialPortRef::fromPath(pty.slavePath()); }

    PtyPair pty;
    DeviceEngine engine{deviceId};
    SlipFront front{pty.master(), &engine};
};

// A port lister that knows the pseudo-terminals a test announces, as the system would list
// a plugged-in device.
class AnnouncedPorts final : public AbstractSerialPortLister
{
public:
    void announce(const SerialPortRef &port) { m_ports.append(port); }
    QList<SerialPortRef> availablePorts() const override { return m_ports; }

private:
    QList<SerialPortRef> m_ports;
};

// Every signal of the exchanger in the order it came, as "<signal> <seqNo or port>".
class EventLog
{
public:
    explicit EventLog(SlipDataExchanger &exchanger)
    {
        QObject::connect(&exchanger,
                         &DeviceCommunicator::cmdTimedOut,
                         &m_context,
                         [this](const DeviceCommand &cmd) {
                             m_events.append(QStringLiteral("timeout %1").arg(cmd.header->seqNo()));
                         });
        QObject::connect(&exchanger,
                         &SlipDataExchanger::portBusyChanged,
                         &m_context,
                         [this](const SerialPortRef &port) {
                             m_events.append(QStringLiteral("busy ") + port.portName());
                         });
    }
    QStringList events() const { return m_events; }

private:
    QObject m_context;
    QStringList m_events;
};

class SlipDataExchangerTest : public ::testing::Test
{
protected:
    ~SlipDataExchangerTest() override
    {
        // Ports and protocols go with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PtyDevice device;
    SlipDataExchanger exchanger;
    QSignalSpy responses{&exchanger, &DeviceCommunicator::receivedResponse};
    QSignalSpy timeouts{&exchanger, &DeviceCommunicator::cmdTimedOut};
    QSignalSpy busy{&exchanger, &SlipDataExchanger::portBusyChanged};
};

TEST_F(SlipDataExchangerTest, readsDeviceDataFromAPortFoundByItsUsbIds)
{
    ASSERT_TRUE(device.pty.isValid());
    // Paced like the real line, so replies arrive in pieces.
    device.pty.master()->setPaceBytesPerSecond(SlipFront::lineBytesPerSecond);
    AnnouncedPorts lister;
    lister.announce(SerialPortRef::fromPath(QStringLiteral("/dev/ttyS42")));
    lister.announce(SerialPortRef::fromPath(device.pty.slavePath(), usbVendorId, usbProductId));
    SerialPortRef found;
    for (const SerialPortRef &port : lister.availablePorts()) {
        if (port.vendorId() == usbVendorId && port.productId() == usbProductId)
            found = port;
    }
    ASSERT_FALSE(found.isNull());

    ZkTest::LogCapture log(QStringLiteral("zk.base.protocol.debug=true"));
    exchanger.queueCmd(deviceDataRequest(found, 1));
    // Same system location, other properties: the same port.
    exchanger.queueCmd(deviceDataRequest(device.port(), 2));
    EXPECT_EQ(busy.size(), 1);
    EXPECT_TRUE(exchanger.isProtocolBusyOnPort(device.port()));
    EXPECT_EQ(
        log.texts().count(QStringLiteral("Creating protocol for port ") + device.port().portName()),
        1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return responses.size() == 2; }, waitMs));
    for (int i = 0; i < 2; ++i) {
        const auto header = responses.at(i).at(1).value<AbstractHeaderPtr>();
        EXPECT_EQ(header->seqNo(), i + 1);
        EXPECT_EQ(header->msgData(), FakeDevice::CannedResponder::deviceDataRecord());
    }
    EXPECT_EQ(timeouts.size(), 0);
    EXPECT_FALSE(exchanger.isProtocolBusyOnPort(device.port()));
    // Every command went out on port 5002 to 5001 and was taken by the device.
    EXPECT_EQ(device.engine.received().size(), 2);
}

TEST_F(SlipDataExchangerTest, movesAMegabyteByBlockTransferInBothDirections)
{
    const QByteArray toDevice = pattern(1 << 20);
    const QByteArray fromDevice = pattern((1 << 20) - 77).right((1 << 20) - 77);
    FakeDevice::Reply reply;
    reply.blockData = fromDevice;
    device.engine.cannedResponder().setReply(AbstractHeader::ProtocolVersion::V2, 6, reply);

    const ConnectionInfo peer(device.port());
    exchanger.queueCmd(
        FakeDevice::transferCommand(peer, AbstractHeader::ProtocolVersion::V2, true, toDevice, 1));
    exchanger.queueCmd(
        FakeDevice::transferCommand(peer, AbstractHeader::ProtocolVersion::V2, false, {}, 2));
    ASSERT_TRUE(ZkTest::runUntil([&] { return responses.size() + timeouts.size() == 2; }, 120000));
    ASSERT_EQ(responses.size(), 2);
    EXPECT_EQ(device.engine.lastReceivedData(), toDevice);
    EXPECT_EQ(responses.at(1).at(2).toByteArray(), fromDevice);
}

TEST_F(SlipDataExchangerTest, reportsMessagesOfTheDeviceAndDropsHeaderlessOnes)
{
    QSignalSpy others(&exchanger, &DeviceCommunicator::receivedNonResponse);
    exchanger.queueCmd(deviceDataRequest(device.port(), 1));
    ASSERT_TRUE(responses.wait(waitMs));

    ZkTest::LogCapture log(QStringLiteral("zk.base.protocol.debug=true"));
    device.front.sendDatagram(QByteArray::fromHex("0102030405"));
    device.engine.sendNotification(9, QByteArray::fromHex("AABBCCDD"));
    ASSERT_TRUE(others.wait(waitMs));
    const auto header = others.at(0).at(0).value<BasicHeader>();
    EXPECT_EQ(header.msgType(), 9);
    EXPECT_EQ(header.msgData(), QByteArray::fromHex("AABBCCDD"));
    EXPECT_TRUE(log.contains(QStringLiteral("Received packet (size= 5 ) has no BasicHeader.")));
    // The queue was not touched.
    EXPECT_EQ(responses.size(), 1);
    EXPECT_FALSE(exchanger.isProtocolBusyOnPort(device.port()));
}

TEST_F(SlipDataExchangerTest, aPingReplyDoesNotAnswerTheRunningCommand)
{
    FakeDevice::DeviceFaults deaf;
    deaf.dropFirstCopies = 1000;
    device.engine.setFaults(deaf, 1);
    const DeviceCommand cmd = deviceDataRequest(device.port(), 5);
    exchanger.queueCmd(cmd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.engine.received().isEmpty(); }, waitMs));
    // A ping reply that carries the running command's sequence number.
    BasicHeader pong;
    pong.setMsgType(BasicHeader::MsgType(0));
    pong.setSeqNo(5);
    pong.setUniqueId(deviceId);
    pong.setFlag(Bit::RES, true);
    device.front.sendDatagram(pong.data());
    // A real reply after it is taken, so the pong was seen and passed over.
    BasicHeader reply(pong.data());
    reply.setMsgType(BasicHeader::MsgType(2));
    device.front.sendDatagram(reply.data());
    ASSERT_TRUE(responses.wait(waitMs));
    EXPECT_EQ(responses.at(0).at(1).value<AbstractHeaderPtr>()->msgType(), 2);
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(SlipDataExchangerTest, reportsTimeOutsOnTheNextTurnOfTheEventLoop)
{
    const DeviceCommand cmd = deviceDataRequest(device.port(), 7);
    EventLog events(exchanger);
    exchanger.notifyTimeout(cmd);
    EXPECT_EQ(timeouts.size(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(events.events(),
              (QStringList{QStringLiteral("timeout 7"),
                           QStringLiteral("busy ") + device.port().portName()}));
}

TEST_F(SlipDataExchangerTest, aLostPortTimesOutTheRunningAndQueuedCommands)
{
    // A device that hears nothing.
    FakeDevice::DeviceFaults deaf;
    deaf.dropFirstCopies = 1000;
    device.engine.setFaults(deaf, 1);
    EventLog events(exchanger);
    for (quint16 seqNo = 1; seqNo <= 3; ++seqNo)
        exchanger.queueCmd(deviceDataRequest(device.port(), seqNo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.engine.received().isEmpty(); }, waitMs));

    device.pty.closeMaster();
    exchanger.notifyConnectionLost(device.port());
    EXPECT_FALSE(exchanger.isProtocolBusyOnPort(device.port()));
    EXPECT_EQ(timeouts.size(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeouts.size() == 3; }, waitMs));
    const QString busyLine = QStringLiteral("busy ") + device.port().portName();
    EXPECT_EQ(events.events(),
              (QStringList{busyLine,
                           QStringLiteral("timeout 1"),
                           busyLine,
                           QStringLiteral("timeout 2"),
                           busyLine,
                           QStringLiteral("timeout 3"),
                           busyLine}));
}

TEST_F(SlipDataExchangerTest, aPortThatDoesNotOpenTimesOutAtOnce)
{
    QTemporaryDir dir;
    const SerialPortRef missing = SerialPortRef::fromPath(dir.filePath(QStringLiteral("ttyGone")));
    ZkTest::LogCapture log(QStringLiteral("zk.base.protocol.debug=true"));
    exchanger.queueCmd(deviceDataRequest(missing, 4));
    ASSERT_EQ(timeouts.size(), 1);
    EXPECT_EQ(timeouts.at(0).at(0).value<DeviceCommand>().header->seqNo(), 4);
    EXPECT_EQ(busy.size(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Open failed:")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to connect to")));
    EXPECT_FALSE(exchanger.isProtocolBusyOnPort(missing));
    // Nothing is kept: a cancel finds nothing to act on.
    exchanger.cancelCmd(deviceDataRequest(missing, 4));
    EXPECT_EQ(timeouts.size(), 1);
}

// Records what is written to it; never closes.
class RecordingLine final : public QIODevice
{
public:
    explicit RecordingLine(QObject *parent)
        : QIODevice(parent)
    {
        open(QIODevice::ReadWrite);
    }
    bool isSequential() const override { return true; }
    QList<QByteArray> writes;

protected:
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *data, qint64 size) override
    {
        writes.append(QByteArray(data, size));
        return size;
    }
};

TEST(SlipUdpPort, writesOneFramePerDatagramAndRefusesOversizedPayloads)
{
    RecordingLine *line = nullptr;
    const SerialOpener opener = [&line](const SerialPortRef &, QObject *parent) {
        line = new RecordingLine(parent);
        return line;
    };
    SlipUdpPort port(SerialPortRef::fromPath(QStringLiteral("/dev/null")), 5002, opener);
    ASSERT_TRUE(port.ready());
    const QByteArray payload = QByteArray::fromHex("C0DB00") + QByteArray(3000, 'p');
    EXPECT_TRUE(port.sendPacket(payload, 5001));
    ASSERT_EQ(line->writes.size(), 1);
    SlipDecoder decoder;
    const QList<QByteArray> frames = decoder.feed(line->writes.at(0));
    ASSERT_EQ(frames.size(), 1);
    const auto datagram = parseSlipDatagram(frames.at(0), 5001);
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->payload, payload);
    EXPECT_EQ(datagram->sourcePort, 5002);

    ZkTest::LogCapture log;
    EXPECT_FALSE(port.sendPacket(QByteArray(maxSlipPayloadSize + 1, 'x'), 5001));
    EXPECT_EQ(line->writes.size(), 1);
}

TEST(SlipUdpPort, receivesDatagramsOverAPseudoTerminal)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    SlipUdpPort port(SerialPortRef::fromPath(pty.slavePath()), 5002);
    ASSERT_TRUE(port.ready());
    QSignalSpy received(&port, &SlipUdpPort::packetReceived);
    // An empty datagram, then one split over two writes inside an escape.
    const QByteArray empty = slipEncode(*buildSlipDatagram({}, 5001, 5002));
    const QByteArray escaped
        = slipEncode(*buildSlipDatagram(QByteArray::fromHex("C0"), 5001, 5002));
    const qsizetype split = escaped.indexOf(char(Slip::Esc)) + 1;
    pty.master()->write(empty + escaped.left(split));
    ASSERT_TRUE(received.wait(waitMs));
    pty.master()->write(escaped.mid(split));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, waitMs));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray());
    EXPECT_EQ(received.at(0).at(1).value<ushort>(), 5001);
    EXPECT_EQ(received.at(1).at(0).toByteArray(), QByteArray::fromHex("C0"));
}

} // namespace
