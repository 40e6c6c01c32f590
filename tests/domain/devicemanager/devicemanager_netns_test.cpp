// Run by tests/netns/zk-netns.sh (pair) inside the program namespace; the fakes answer in the
// device namespace, each on an address of its own beside 10.77.0.2.

#include "managerrig.h"

#include <base/devices/directlyconnecteddevice.h>
#include <base/protocol/commands/commandflags.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <tests/base/transport/udprig.h>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/fakedevice/deviceengine.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Lzk;
using FakeDevice::DeviceEngine;
using ZkTest::ip;
using ZkTest::recordOfType;

constexpr quint32 firstNetnsId = 0xB0B000;
constexpr quint16 devicePort = 5001;

// Sockets made while it lives belong to the named namespace; the thread returns home after.
class NetnsScope
{
public:
    explicit NetnsScope(const QString &name)
        : m_home(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        const QByteArray path = QFile::encodeName(QStringLiteral("/var/run/netns/") + name);
        const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        m_entered = m_home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
        if (target >= 0)
            ::close(target);
    }
    ~NetnsScope()
    {
        if (m_entered)
            ::setns(m_home, CLONE_NEWNET);
        if (m_home >= 0)
            ::close(m_home);
    }
    bool entered() const { return m_entered; }

private:
    int m_home = -1;
    bool m_entered = false;
};

// Several fake devices on the device port: each on a socket bound to its own address, which
// gets the datagrams sent to it and sends its answers, and one socket on any address that
// passes broadcasts on to all of them.
class SharedFront
{
public:
    struct Member
    {
        QHostAddress address;
        std::unique_ptr<DeviceEngine> engine;
        std::unique_ptr<QUdpSocket> socket;
        QHostAddress peer;
        quint16 peerPort = 0;
    };

    // Inside the device namespace.
    bool bind()
    {
        const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
        if (!m_broadcastSocket.bind(QHostAddress::AnyIPv4, devicePort, mode))
            return false;
        QObject::connect(&m_broadcastSocket, &QUdpSocket::readyRead, &m_broadcastSocket, [this] {
            readPending(m_broadcastSocket, nullptr);
        });
        for (const auto &member : m_members) {
            member->socket = std::make_unique<QUdpSocket>();
            if (!member->socket->bind(member->address, devicePort, mode))
                return false;
            Member *raw = member.get();
            QObject::connect(raw->socket.get(), &QUdpSocket::readyRead, raw->socket.get(), [this, raw] {
                readPending(*raw->socket, raw);
            });
        }
        return true;
    }

    void add(const QHostAddress &address, quint32 uniqueId, const tDeviceData &record)
    {
        auto member = std::make_unique<Member>();
        member->address = address;
        member->engine = std::make_unique<DeviceEngine>(uniqueId);
        member->engine->cannedResponder().setReply(AbstractHeader::ProtocolVersion::V2,
                                                   int(V2MsgType::DeviceData),
                                                   {QByteArray(2, '\0') + record.toBytes(), {}, {}});
        Member *raw = member.get();
        QObject::connect(raw->engine.get(),
                         &DeviceEngine::sent,
                         raw->engine.get(),
                         [raw](const QByteArray &datagram) { send(*raw, datagram); });
        m_members.push_back(std::move(member));
    }

    const std::vector<std::unique_ptr<Member>> &members() const { return m_members; }

private:
    // `only`: the member whose own socket it is; null for the broadcast socket.
    void readPending(QUdpSocket &socket, Member *only)
    {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            for (const auto &member : m_members) {
                if (only && member.get() != only)
                    continue;
                member->peer = datagram.senderAddress();
                member->peerPort = quint16(datagram.senderPort());
                const QList<QByteArray> answers = member->engine->receive(datagram.data());
                for (const QByteArray &answer : answers)
                    send(*member, answer);
            }
        }
    }

    static void send(const Member &member, const QByteArray &payload)
    {
        if (member.socket && !member.peer.isNull())
            member.socket->writeDatagram(payload, member.peer, member.peerPort);
    }

    QUdpSocket m_broadcastSocket;
    std::vector<std::unique_ptr<Member>> m_members;
};

class DeviceManagerNetns : public ShippedRepoTest
{
protected:
    void SetUp() override
    {
        const QByteArray skip = qgetenv("ZK_NETNS_SKIP");
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        if (geteuid() != 0 || qEnvironmentVariableIsEmpty("ZK_NETNS_DEVICE"))
            GTEST_SKIP() << "not started as root by tests/netns/zk-netns.sh";
        m_deviceNs = qEnvironmentVariable("ZK_NETNS_DEVICE");
    }

    // Addresses in the device namespace go with it when the script removes it.
    void addDeviceAddress(const QHostAddress &address)
    {
        const QStringList args{"-n", m_deviceNs, "addr", "add", address.toString() + "/24",
                               "dev", "vD"};
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), args), 0) << args.join(' ').toStdString();
    }

    QString m_deviceNs;
};

TEST_F(DeviceManagerNetns, broadcastFindsEveryDeviceAndRegistersEachOnce)
{
    const quint16 types[] = {130, 176, 273, 64};
    SharedFront front;
    for (int i = 0; i < 4; ++i) {
        const QHostAddress address(ip("10.77.0.0").toIPv4Address() + 11 + quint32(i));
        addDeviceAddress(address);
        front.add(address, firstNetnsId + i, recordOfType(types[i]));
    }
    {
        NetnsScope inDevice(m_deviceNs);
        ASSERT_TRUE(inDevice.entered());
        ASSERT_TRUE(front.bind());
    }

    // No watch list and no fixed interface: only the broadcast ping can find them.
    Lzl::DeviceManager::Transports transports;
    transports.ipIntervals.pollMs = 300;
    transports.ipIntervals.connectionTimeoutMs = 5000;
    transports.portLister = std::make_shared<ZkTest::AnnouncedPortLister>();
    Lzl::DeviceManager manager(s_repo, QHostAddress(), transports);
    QSignalSpy found(&manager, &Lzl::DeviceManager::deviceFound);
    manager.initIpPolling();

    ASSERT_TRUE(ZkTest::waitUntil([&] { return found.size() >= 4; }, 10000));
    // Several more discovery rounds change nothing.
    QTest::qWait(1000);
    EXPECT_EQ(found.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        DirectlyConnectedDevice *device = manager.deviceForUniqueId(firstNetnsId + i);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->connectionInfo().ip, front.members()[size_t(i)]->address);
        EXPECT_EQ(device->typeId(), DeviceTypeId(types[i]));
        EXPECT_EQ(manager.syncerForDevice(device) != nullptr, types[i] != 64);
    }
    EXPECT_EQ(manager.findChildren<DirectlyConnectedDevice *>().size(), 4);

    manager.stopAllConnections();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
