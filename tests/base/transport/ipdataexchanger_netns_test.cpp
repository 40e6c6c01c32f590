// Run by tests/netns/zk-netns.sh inside a namespace of their own; a device namespace holds
// zkfake. Addresses are those the script gives its interfaces.

#include <base/protocol/basicheader.h>
#include <base/transport/ipdataexchanger.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <tests/base/transport/fakeprocess.h>
#include <tests/base/transport/udprig.h>
#include <unistd.h>

namespace {

using namespace Lzk;
using ZkTest::ip;
using Version = AbstractHeader::ProtocolVersion;

constexpr quint32 deviceId = 0xA1B2C3D4;

class IpDataExchangerNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray skip = qgetenv("ZK_NETNS_SKIP");
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        if (geteuid() != 0)
            GTEST_SKIP() << "network namespaces need root";
        if (qEnvironmentVariableIsEmpty("ZK_NETNS_DEVICE"))
            GTEST_SKIP() << "not started by tests/netns/zk-netns.sh";
        m_deviceNs = qEnvironmentVariable("ZK_NETNS_DEVICE");
    }

    // zkfake in the device namespace, on the standard port of every address there.
    bool startDevice(const QStringList &extra = {})
    {
        const QStringList args
            = QStringList{"--udp", "0.0.0.0:5001", "--uid", "0xA1B2C3D4"} + extra;
        const bool ok = m_fake.start(args, {"ip", "netns", "exec", m_deviceNs});
        if (!ok)
            ADD_FAILURE() << m_fake.error().toStdString();
        return ok;
    }

    static IpDataExchanger::Intervals intervals()
    {
        auto i = ZkTest::quickIntervals(5001);
        i.pollMs = 200;
        i.connectionTimeoutMs = 3000;
        return i;
    }

    static void run(const QStringList &command)
    {
        ASSERT_EQ(QProcess::execute(command.first(), command.mid(1)), 0)
            << command.join(' ').toStdString();
    }

    QString m_deviceNs;
    ZkTest::FakeProcess m_fake;
};

QList<QHostAddress> entryAddresses(const IpDataExchanger &exchanger)
{
    QList<QHostAddress> addresses;
    for (const QNetworkAddressEntry &entry : exchanger.socketEntries())
        addresses.append(entry.ip());
    std::sort(addresses.begin(), addresses.end(), [](const QHostAddress &a, const QHostAddress &b) {
        return a.toIPv4Address() < b.toIPv4Address();
    });
    return addresses;
}

// An identify command to the device; true when its reply came.
bool identifyAnswered(IpDataExchanger &exchanger, const QHostAddress &device, quint16 seqNo)
{
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(17));
    header->setSeqNo(seqNo);
    QSignalSpy responses(&exchanger, &DeviceCommunicator::receivedResponse);
    exchanger.queueCmd(DeviceCommand(ConnectionInfo(device), header));
    return responses.wait(3000)
           && responses.at(0).at(1).value<AbstractHeaderPtr>()->uniqueId() == deviceId;
}

TEST_F(IpDataExchangerNetns, broadcastPingFindsTheDeviceOnTheFarSide)
{
    ASSERT_TRUE(startDevice());
    EXPECT_TRUE(IpDataExchanger::isItfIpAvailable(ip("10.77.0.1")));
    // Loopback cannot broadcast.
    EXPECT_FALSE(IpDataExchanger::isItfIpAvailable(ip("127.0.0.1")));

    IpDataExchanger exchanger(QHostAddress(), Version::V2, intervals());
    QSignalSpy started(&exchanger, &IpDataExchanger::newProtocolStarted);
    exchanger.init();
    ASSERT_EQ(exchanger.socketEntries().size(), 1);
    EXPECT_EQ(exchanger.socketEntries().first().broadcast(), ip("10.77.0.255"));

    ASSERT_TRUE(started.wait(5000));
    EXPECT_EQ(started.at(0).at(0).value<QHostAddress>(), ip("10.77.0.2"));
    EXPECT_EQ(started.at(0).at(1).toUInt(), deviceId);
    EXPECT_EQ(exchanger.localIpForIpAddr(ip("10.77.0.2")), ip("10.77.0.1"));

    EXPECT_TRUE(identifyAnswered(exchanger, ip("10.77.0.2"), 5));
}

TEST_F(IpDataExchangerNetns, fixedInterfaceKeepsEveryOtherAddressOut)
{
    run({"ip", "addr", "add", "10.77.5.1/24", "brd", "+", "dev", "vP"});
    IpDataExchanger exchanger(ip("10.77.5.1"), Version::V2, intervals());
    exchanger.init();
    EXPECT_EQ(entryAddresses(exchanger), QList<QHostAddress>{ip("10.77.5.1")});
    ASSERT_NE(exchanger.extraSocket(), nullptr);
    EXPECT_EQ(exchanger.extraSocket()->localAddress(), ip("10.77.5.1"));

    // Without a fixed interface, every address of the interface gets its socket.
    IpDataExchanger open(QHostAddress(), Version::V2, intervals());
    open.init();
    EXPECT_EQ(entryAddresses(open), (QList<QHostAddress>{ip("10.77.0.1"), ip("10.77.5.1")}));
}

TEST_F(IpDataExchangerNetns, bestSocketFollowsTheFirstCopyOfAReply)
{
    const QHostAddress device = ip("10.77.1.2");
    ASSERT_TRUE(startDevice({"--slow-to", "10.77.2.0/24=150"}));
    IpDataExchanger exchanger(QHostAddress(), Version::V2, intervals());
    QSignalSpy started(&exchanger, &IpDataExchanger::newProtocolStarted);
    exchanger.init();
    EXPECT_EQ(entryAddresses(exchanger), (QList<QHostAddress>{ip("10.77.1.1"), ip("10.77.2.1")}));
    ASSERT_TRUE(started.wait(5000));
    // Both interfaces hear the device at one address.
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return exchanger.localIpForIpAddr(device) == ip("10.77.1.1"); }, 3000));
    QTest::qWait(600);
    EXPECT_EQ(exchanger.localIpForIpAddr(device), ip("10.77.1.1"));

    ASSERT_TRUE(startDevice({"--slow-to", "10.77.1.0/24=150"}));
    EXPECT_TRUE(ZkTest::waitUntil(
        [&] { return exchanger.localIpForIpAddr(device) == ip("10.77.2.1"); }, 3000));
    EXPECT_EQ(started.size(), 1);

    // Commands leave through the new best socket and are answered.
    EXPECT_TRUE(identifyAnswered(exchanger, device, 9));
}

TEST_F(IpDataExchangerNetns, lockIpPinsTheSocket)
{
    const QHostAddress device = ip("10.77.1.2");
    ASSERT_TRUE(startDevice({"--slow-to", "10.77.2.0/24=150"}));
    IpDataExchanger exchanger(QHostAddress(), Version::V2, intervals());
    exchanger.init();
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return exchanger.localIpForIpAddr(device) == ip("10.77.1.1"); }, 5000));
    exchanger.lockIp(device);

    ASSERT_TRUE(startDevice({"--slow-to", "10.77.1.0/24=150"}));
    // The replies now come first through the other interface, but the pin holds.
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] {
            const QUdpSocket *best = exchanger.findCurrentlyBestSocketForIpAddr(device);
            return best && best->localAddress() == ip("10.77.2.1");
        },
        3000));
    EXPECT_EQ(exchanger.localIpForIpAddr(device), ip("10.77.1.1"));

    exchanger.unlockIp(device);
    EXPECT_EQ(exchanger.localIpForIpAddr(device), ip("10.77.2.1"));
}

TEST_F(IpDataExchangerNetns, removedAddressLosesItsSocket)
{
    const QHostAddress device = ip("10.77.1.2");
    ASSERT_TRUE(startDevice({"--slow-to", "10.77.1.0/24=150"}));
    IpDataExchanger exchanger(QHostAddress(), Version::V2, intervals());
    exchanger.init();
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return exchanger.localIpForIpAddr(device) == ip("10.77.2.1"); }, 5000));

    run({"ip", "addr", "del", "10.77.2.1/24", "dev", "vP2"});
    // Its next ping fails; the poll after that removes the socket.
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return exchanger.udpSocketForLocalIpAddr(ip("10.77.2.1")) == nullptr; }, 3000));
    EXPECT_EQ(entryAddresses(exchanger), QList<QHostAddress>{ip("10.77.1.1")});

    // The next reply through the remaining interface serves the device again.
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return exchanger.localIpForIpAddr(device) == ip("10.77.1.1"); }, 3000));
    EXPECT_TRUE(identifyAnswered(exchanger, device, 3));
}

} // namespace
