#include "testdevices.h"

#include <base/core/recordcodec.h>
#include <base/device/tdevicedata.h>
#include <base/devices/devicenotificationprocessor.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/protocol/commands/v2payloads.h>

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <tests/base/transport/udprig.h>
#include <tests/support/logcapture.h>
#include <unistd.h>

namespace {

using namespace Lzk;
using Index = PresetInfoList::Index;
using Version = AbstractHeader::ProtocolVersion;
using ZkTest::UdpRig;

constexpr int recallType = 4;
constexpr int deviceDataType = 2;
const QString deviceDebug = QStringLiteral("zk.base.device.debug=true");

BasicHeader notification(int msgType, const QByteArray &payload, quint32 uniqueId = 0)
{
    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(msgType));
    header.setUniqueId(uniqueId);
    header.setFlag(BasicHeader::StatusBit::NTF, true);
    header.addByteArray(payload);
    return header;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

// Takes the payload, when there is one, as the device's new name.
class NameNotificationProcessor final : public DeviceNotificationProcessor
{
public:
    bool applyDeviceDataNotification(const QByteArray &message,
                                     DeviceData &data,
                                     DeviceDataExtension &) const override
    {
        if (message.isEmpty())
            return false;
        data.setName(QString::fromLatin1(message));
        return true;
    }
};

// This process's own loopback addresses, so test programs running side by side never meet.
QByteArray ownAddress(int host)
{
    const int pid = int(::getpid());
    return QByteArray("127.33.") + QByteArray::number(pid % 250) + '.' + QByteArray::number(host);
}

// The device object on the UDP exchanger, the fake device on its own loopback address.
class DirectlyConnectedDeviceOverUdp : public ::testing::Test
{
protected:
    DirectlyConnectedDeviceOverUdp()
        : programAddress(ownAddress(1))
        , deviceAddress(ownAddress(7))
        , rig(programAddress.constData(), deviceAddress.constData())
    {}

    void SetUp() override
    {
        // Version-2 device data replies carry two flag bytes in front of the record.
        rig.engine->cannedResponder().setReply(
            Version::V2,
            int(V2MsgType::DeviceData),
            {QByteArray(2, '\0') + ZkTest::makeRecord(QStringLiteral("Fake")).toBytes(), {}, {}});
        ASSERT_TRUE(rig.start());
        device = std::make_unique<DirectlyConnectedDevice>(
            rig.exchanger.get(), rig.device, UdpRig::deviceId, int(Version::V2));
        device->init(
            DeviceData(ZkTest::makeRecord(QStringLiteral("Stage left"))), nullptr, nullptr, 1, {});
    }

    // Requests still running would outlive the device.
    void TearDown() override { EXPECT_TRUE(idle()); }

    // A datagram to the program from a socket of the test's own.
    void sendFrom(const QHostAddress &address, quint16 port, const QByteArray &datagram)
    {
        QUdpSocket socket;
        ASSERT_TRUE(socket.bind(address, port)) << socket.errorString().toStdString();
        const QUdpSocket *target = rig.exchanger->extraSocket();
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(socket.writeDatagram(datagram, rig.programAddress, target->localPort()),
                  datagram.size());
    }

    // Nothing queued or in flight any more, and ended requests deleted.
    bool idle()
    {
        const bool done = ZkTest::waitUntil(
            [&] { return !rig.exchanger->isProtocolBusyForIp(rig.deviceAddress); }, 3000);
        QTest::qWait(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done;
    }

    QByteArray programAddress;
    QByteArray deviceAddress;
    UdpRig rig;
    std::unique_ptr<DirectlyConnectedDevice> device;
};

TEST_F(DirectlyConnectedDeviceOverUdp, decodesARecallSentByTheDevice)
{
    QSignalSpy recalls(device.get(), &Device::recallNotificationReceived);
    rig.engine->sendNotification(recallType, bytes({0, 0x0D, 3, 9, 1, 2}));
    ASSERT_TRUE(recalls.wait(3000));
    EXPECT_EQ(recalls.at(0).at(0).value<Index>(), (Index{3, false, 1}));
    EXPECT_EQ(recalls.at(0).at(1).value<Index>(), (Index{9, false, 2}));
    EXPECT_TRUE(recalls.at(0).at(2).toBool());
}

// Anybody on the network can send a datagram with a device's unique id; only the device's own
// address and port may change what the program believes about it.
TEST_F(DirectlyConnectedDeviceOverUdp, takesUnsolicitedMessagesOnlyFromItsConnection)
{
    ZkTest::LogCapture log(deviceDebug);
    QSignalSpy recalls(device.get(), &Device::recallNotificationReceived);
    QSignalSpy glitches(device.get(), &Device::actionGlitch);
    const QByteArray forged
        = notification(recallType, bytes({0, 0x02, 66, 0}), UdpRig::deviceId).data();

    struct Case
    {
        const char *name;
        QHostAddress address;
        quint16 port;
    };
    const Case cases[] = {
        {"another host", QHostAddress(QString::fromLatin1(ownAddress(9))), 0},
        {"another port on the device's address", rig.deviceAddress, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sendFrom(c.address, c.port, forged);
    }
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return log.texts().filter(QStringLiteral("Dropping message")).size() == 2; }, 3000))
        << log.lines().join('\n').toStdString();

    // The same notification from the device itself goes through.
    rig.engine->sendNotification(recallType, bytes({0, 0x02, 7, 0}));
    ASSERT_TRUE(recalls.wait(3000));
    ASSERT_EQ(recalls.size(), 1);
    EXPECT_EQ(recalls.at(0).at(0).value<Index>(), (Index{7, true, 0}));
    EXPECT_EQ(recalls.at(0).at(1).value<Index>(), (Index{7, true, 0}));
    EXPECT_FALSE(recalls.at(0).at(2).toBool());
    EXPECT_TRUE(glitches.isEmpty());
}

TEST_F(DirectlyConnectedDeviceOverUdp, ignoresOtherDevicesOnTheTransportSilently)
{
    ZkTest::LogCapture log(deviceDebug);
    QSignalSpy recalls(device.get(), &Device::recallNotificationReceived);
    DirectlyConnectedDevice neighbour(rig.exchanger.get(), rig.device, 0x5EC0, int(Version::V2));
    QSignalSpy neighbourRecalls(&neighbour, &Device::recallNotificationReceived);

    rig.engine->setUniqueId(0x5EC0);
    rig.engine->sendNotification(recallType, bytes({0, 0, 12, 0}));
    ASSERT_TRUE(neighbourRecalls.wait(3000));
    EXPECT_TRUE(recalls.isEmpty());
    EXPECT_TRUE(log.texts().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(DirectlyConnectedDeviceOverUdp, deviceDataNotificationUpdatesTheCacheOnce)
{
    ZkTest::LogCapture log(deviceDebug);
    QSignalSpy changes(device.get(), &Device::deviceDataChanged);

    rig.engine->sendNotification(deviceDataType, "Renamed");
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return log.contains(QStringLiteral("no processor installed")); }, 3000));
    EXPECT_TRUE(changes.isEmpty());

    device->setDeviceNotificationProcessor(std::make_unique<NameNotificationProcessor>());
    rig.engine->sendNotification(deviceDataType, "Renamed");
    // One the processor refuses: once it is logged, everything before it has been handled.
    rig.engine->sendNotification(deviceDataType, {});
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] {
            return log.contains(
                QStringLiteral("Ignoring unsupported Lzk::DeviceData notification"));
        },
        3000));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<Device *>(), device.get());
    EXPECT_EQ(device->deviceData().name(), QStringLiteral("Renamed"));
}

TEST_F(DirectlyConnectedDeviceOverUdp, handlesMessagesWithoutTheNotificationFlagByType)
{
    ZkTest::LogCapture log(deviceDebug);
    // Monitoring data is taken without the flag; this payload is too short to be valid.
    rig.engine->startPeriodic(10, bytes({1}), 20);
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return log.contains(QStringLiteral("Received invalid MonitoringData from")); },
        3000));
    rig.engine->stopPeriodic();
    rig.engine->startPeriodic(recallType, bytes({0, 0, 5, 0}), 20);
    QSignalSpy recalls(device.get(), &Device::recallNotificationReceived);
    ASSERT_TRUE(ZkTest::waitUntil(
        [&] { return log.contains(QStringLiteral("Ignoring non-response non-notification from")); },
        3000));
    rig.engine->stopPeriodic();
    EXPECT_TRUE(recalls.isEmpty());
}

TEST_F(DirectlyConnectedDeviceOverUdp, readsAllComponentsOnlyWhenThereAreSeveral)
{
    QSignalSpy received(device.get(), &Device::receivedDeviceData);
    const DeviceData single(ZkTest::makeRecord(QStringLiteral("Single")));
    const auto deviceDataReads = [&] {
        int n = 0;
        for (const QByteArray &datagram : rig.engine->received()) {
            const BasicHeader header(datagram);
            n += header.msgType() == int(V2MsgType::DeviceData)
                 && header.isFlagSet(BasicHeader::StatusBit::REQ);
        }
        return n;
    };
    rig.engine->clearReceived();

    device->resetData(single, {}, 1);
    EXPECT_EQ(device->nComponents(), 1);
    EXPECT_EQ(device->deviceData().name(), QStringLiteral("Single"));

    device->resetData(single, {}, 2);
    ASSERT_TRUE(received.wait(3000));
    // Only the two-component reset read anything: one read per component.
    EXPECT_EQ(deviceDataReads(), 2);
    EXPECT_EQ(device->nComponents(), 2);
    // The fake answers both reads with its canned record.
    const DeviceData read = device->deviceData();
    EXPECT_EQ(read.componentCount(), 2);
    EXPECT_EQ(read.name(), QStringLiteral("Fake"));
}

// The sync manager that listens to a submission relies on the device's reload having started
// by the time it hears of the end, successful or not.
TEST_F(DirectlyConnectedDeviceOverUdp, reloadsAfterEverySubmissionBeforeTheCallerHears)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "finishing");
        if (failing) {
            FakeDevice::Reply refused;
            refused.error = DeviceError(DeviceError::ErrCode::BAD_REQUEST);
            rig.engine->cannedResponder().setReply(
                Version::V2, int(V2MsgType::DeviceData), refused);
        }
        QSignalSpy reloaded(device.get(), &Device::receivedDeviceData);
        SubmitDeviceDataRequest *submit = device->submitName(QStringLiteral("New name"));
        bool reloadStarted = false;
        bool ended = false;
        const auto check = [&] {
            ended = true;
            reloadStarted = !submit->followUpReloadRequest.isNull();
        };
        QObject context;
        QObject::connect(submit, &AbstractRequest::finished, &context, check);
        QObject::connect(submit, &AbstractRequest::failed, &context, check);
        ASSERT_TRUE(ZkTest::waitUntil([&] { return ended; }, 3000));
        EXPECT_TRUE(reloadStarted);
        if (!failing) {
            EXPECT_TRUE(!reloaded.isEmpty() || reloaded.wait(3000));
        }
        ASSERT_TRUE(idle());
    }
}

TEST_F(DirectlyConnectedDeviceOverUdp, givesTheActiveSlotTheLongerTimeout)
{
    SubmitPresetRequest *active = device->submitRawPresetToPresetIdx(
        {QByteArray(16, 'a')}, PresetInfoList::ActiveIndex, false);
    EXPECT_EQ(active->cmdTimeout(), Device::recallTimeoutMs);
    SubmitPresetRequest *stored
        = device->submitRawPresetToPresetIdx({QByteArray(16, 'a')}, Index{4, true, 0}, false);
    EXPECT_EQ(stored->cmdTimeout(), BasicRequest::defaultCmdTimeoutMs);
    EXPECT_TRUE(idle());
}

struct RecallCase
{
    const char *name;
    QByteArray payload;
    std::optional<Index> recalled;
    Index base;
    bool dirty;
    const char *warning;
};

TEST(DirectlyConnectedDevice, decodesRecallPayloads)
{
    const RecallCase cases[] = {
        {"user preset", bytes({0, 0x02, 7, 0}), Index{7, true, 0}, Index{7, true, 0}, false, ""},
        {"base and banks",
         bytes({0, 0x0D, 3, 9, 1, 2}),
         Index{3, false, 1},
         Index{9, false, 2},
         true,
         ""},
        {"base without banks",
         bytes({0, 0x04, 5, 6}),
         Index{5, false, 0},
         Index{6, false, 0},
         false,
         ""},
        {"too small",
         bytes({0, 0x02, 7}),
         std::nullopt,
         {},
         false,
         "Received presetRecall notification too small 3"},
        {"banks announced, too small",
         bytes({0, 0x08, 7, 0, 1}),
         std::nullopt,
         {},
         false,
         "Received presetRecallWithBanks notification too small 5"},
    };
    DirectlyConnectedDevice device(
        nullptr, ConnectionInfo(ZkTest::ip("127.33.2.7")), 0x42, int(Version::V2));
    for (const RecallCase &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log;
        QSignalSpy recalls(&device, &Device::recallNotificationReceived);
        device.processNotification(notification(recallType, c.payload));
        if (!c.recalled) {
            EXPECT_TRUE(recalls.isEmpty());
            EXPECT_EQ(log.warnings(), QStringList{QString::fromLatin1(c.warning)});
            continue;
        }
        ASSERT_EQ(recalls.size(), 1);
        EXPECT_EQ(recalls.at(0).at(0).value<Index>(), *c.recalled);
        EXPECT_EQ(recalls.at(0).at(1).value<Index>(), c.base);
        EXPECT_EQ(recalls.at(0).at(2).toBool(), c.dirty);
    }

    // A reply that carries a recall ends the same way.
    QSignalSpy recalls(&device, &Device::recallNotificationReceived);
    device.processAncillaryNotification(notification(recallType, bytes({0, 0x02, 7, 0})));
    ASSERT_EQ(recalls.size(), 1);
    EXPECT_EQ(recalls.at(0).at(0).value<Index>(), (Index{7, true, 0}));
}

TEST(DirectlyConnectedDevice, passesOnLiveCommandsUnlessNoneParse)
{
    ZkTest::LogCapture log(deviceDebug);
    DirectlyConnectedDevice device(
        nullptr, ConnectionInfo(ZkTest::ip("127.33.2.7")), 0x42, int(Version::V2));
    QSignalSpy groups(&device, &DirectlyConnectedDevice::liveCmdGroupReceived);

    tV2LiveCommandMsg msg;
    msg.path[0] = {3, 1};
    msg.value = 0x1234;
    device.processNotification(notification(1, recordBytes(msg) + recordBytes(msg)));
    ASSERT_EQ(groups.size(), 1);
    const auto group = groups.at(0).at(0).value<LiveCmdGroup>();
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(group.at(1).first, msg);

    device.processNotification(notification(1, QByteArray(4, '\0')));
    EXPECT_EQ(groups.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring unsupported live cmd from")));
}

TEST(DirectlyConnectedDevice, changesStateOnlyOnRealChanges)
{
    DirectlyConnectedDevice device(
        nullptr, ConnectionInfo(ZkTest::ip("127.33.2.7")), 0x42, int(Version::V2));
    QSignalSpy online(&device, &Device::onlineStateChanged);
    QSignalSpy changes(&device, &Device::deviceDataChanged);

    device.setConnectionAlive(true);
    EXPECT_TRUE(online.isEmpty());
    device.setConnectionAlive(false);
    ASSERT_EQ(online.size(), 1);
    EXPECT_FALSE(device.isOnline());

    device.setContactData(ConnectionInfo(ZkTest::ip("127.33.2.7")), int(Version::V2));
    EXPECT_TRUE(changes.isEmpty());
    device.setContactData(ConnectionInfo(ZkTest::ip("127.33.2.7")), int(Version::V1));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(device.protocolVersion(), Version::V1);
    EXPECT_EQ(device.cmdFactories().at(0)->protocolVersion(), Version::V1);

    device.setContactData(ConnectionInfo(ZkTest::ip("127.33.2.8")), int(Version::V1));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(device.connectionInfo().ip, ZkTest::ip("127.33.2.8"));
    EXPECT_EQ(device.cmdFactories().at(0)->connectionInfo().ip, ZkTest::ip("127.33.2.8"));
}

TEST(DirectlyConnectedDevice, patchesOnlyTheFirmwareVersionIntoMemberRecords)
{
    DirectlyConnectedDevice device(
        nullptr, ConnectionInfo(ZkTest::ip("127.33.2.7")), 0x42, int(Version::V2));
    tDeviceData own = ZkTest::makeRecord(QStringLiteral("Own"));
    own.firmwareVersion = 0x01020304;
    device.init(DeviceData(own), nullptr, nullptr, 1, {});

    tDeviceData submitted = ZkTest::makeRecord(QStringLiteral("Submitted"));
    submitted.firmwareVersion = 0x09090909;
    submitted.startupPreset = 7;
    tDeviceData expected = submitted;
    expected.firmwareVersion = 0x01020304;
    EXPECT_EQ(device.patchDeviceDataForMember(submitted, 3).toBytes(), expected.toBytes());
}

} // namespace
