#include "loopbackdevices.h"
#include "testdevices.h"

#include <base/devices/devicegroup.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/groupmetarequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Version = AbstractHeader::ProtocolVersion;
using Reason = AbstractRequest::FailureReason;

std::vector<std::unique_ptr<DirectlyConnectedDevice>>
makeMembers(DeviceCommunicator *communicator, const QList<QHostAddress> &addresses, quint32 firstId)
{
    std::vector<std::unique_ptr<DirectlyConnectedDevice>> members;
    for (int i = 0; i < addresses.size(); ++i) {
        members.push_back(std::make_unique<DirectlyConnectedDevice>(
            communicator, ConnectionInfo(addresses.at(i)), firstId + i, int(Version::V2)));
        tDeviceData record = ZkTest::makeRecord(QStringLiteral("Member %1").arg(i));
        record.firmwareVersion = 0x02000000 + i;
        members.back()->init(DeviceData(record), nullptr, nullptr, 1, {});
    }
    return members;
}

QList<DirectlyConnectedDevice *>
pointers(const std::vector<std::unique_ptr<DirectlyConnectedDevice>> &members)
{
    QList<DirectlyConnectedDevice *> list;
    for (const auto &member : members)
        list.append(member.get());
    return list;
}

TEST(DeviceGroup, presentsItsMembersAsOneDevice)
{
    const auto members = makeMembers(
        nullptr,
        {ZkTest::ip("127.34.0.10"), ZkTest::ip("127.34.0.11"), ZkTest::ip("127.34.0.12")},
        0x700);
    DeviceGroup group(pointers(members));

    EXPECT_EQ(group.nMembers(), 3);
    EXPECT_EQ(group.name(), QStringLiteral("Group of 3 devices"));
    EXPECT_EQ(group.uniqueId(), 0xFFFFFFFFu);
    EXPECT_TRUE(group.connectionInfo().ip.isNull());
    EXPECT_EQ(group.onlineStatus(), QBitArray(3, true));
    const DeviceData data = group.deviceData();
    ASSERT_EQ(data.componentCount(), 3);
    EXPECT_EQ(data.componentData(2).name(), QStringLiteral("Member 2"));
    ASSERT_EQ(group.cmdFactories().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group.cmdFactories().at(i), members[size_t(i)]->cmdFactories().at(0));
        EXPECT_EQ(members[size_t(i)]->group(), &group);
    }

    // The group hears of every member's online state, but only of the first one's data.
    QSignalSpy online(&group, &Device::onlineStateChanged);
    QSignalSpy changed(&group, &Device::deviceDataChanged);
    members[1]->setConnectionAlive(false);
    ASSERT_EQ(online.size(), 1);
    EXPECT_EQ(online.at(0).at(0).value<Device *>(), &group);
    EXPECT_FALSE(group.isOnline());
    QBitArray expectedStatus(3, true);
    expectedStatus.clearBit(1);
    EXPECT_EQ(group.onlineStatus(), expectedStatus);
    members[1]->setContactData(ConnectionInfo(ZkTest::ip("127.34.0.21")), int(Version::V2));
    EXPECT_TRUE(changed.isEmpty());
    members[0]->setContactData(ConnectionInfo(ZkTest::ip("127.34.0.20")), int(Version::V2));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Device *>(), &group);
}

TEST(DeviceGroup, patchesSubmittedRecordsIntoEachMembersOwn)
{
    const auto members
        = makeMembers(nullptr, {ZkTest::ip("127.34.0.10"), ZkTest::ip("127.34.0.11")}, 0x700);
    DeviceGroup group(pointers(members));

    tDeviceData submitted = ZkTest::makeRecord(QStringLiteral("Submitted"));
    submitted.genericFlags = 0x0102;
    submitted.startupPreset = 9;
    const DeviceData own = members[1]->deviceData();
    tDeviceData expected = own.data().first();
    expected.genericFlags = 0x0102;
    expected.startupPreset = 9;
    EXPECT_EQ(group.patchDeviceDataForMember(submitted, 1).toBytes(), expected.toBytes());

    ZkTest::LogCapture log;
    EXPECT_EQ(group.patchDeviceDataForMember(submitted, 2).toBytes(), submitted.toBytes());
    EXPECT_EQ(log.warnings().size(), 1);
}

class DeviceGroupOverUdp : public ::testing::Test
{
protected:
    static constexpr quint32 firstId = 0x6A00;

    DeviceGroupOverUdp()
        : devices(34, 2, firstId)
    {}

    void SetUp() override
    {
        ASSERT_TRUE(devices.bind());
        ASSERT_TRUE(devices.startExchanger());
        members = makeMembers(devices.exchanger.get(), devices.addresses, firstId);
        group = std::make_unique<DeviceGroup>(pointers(members));
        for (const auto &engine : devices.engines)
            engine->clearReceived();
    }

    void TearDown() override { EXPECT_TRUE(devices.idle()); }

    // Runs until the request has ended; true when it finished.
    static bool ended(AbstractRequest *request)
    {
        bool done = false;
        bool finished = false;
        QObject context;
        QObject::connect(
            request, &AbstractRequest::finished, &context, [&] { done = finished = true; });
        QObject::connect(request, &AbstractRequest::failed, &context, [&] { done = true; });
        EXPECT_TRUE(ZkTest::waitUntil([&] { return done; }, 5000));
        return finished;
    }

    ZkTest::LoopbackDevices devices;
    std::vector<std::unique_ptr<DirectlyConnectedDevice>> members;
    std::unique_ptr<DeviceGroup> group;
};

TEST_F(DeviceGroupOverUdp, sendsEveryWriteToEveryMemberAndReloadsThemAll)
{
    const int dataType = int(V2MsgType::DeviceData);
    QSignalSpy reloaded0(members[0].get(), &Device::receivedDeviceData);
    QSignalSpy reloaded1(members[1].get(), &Device::receivedDeviceData);
    EXPECT_TRUE(ended(group->submitName(QStringLiteral("Both"))));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(devices.receivedCount(i, dataType, false), 1) << "member " << i;
    ASSERT_TRUE(
        ZkTest::waitUntil([&] { return !reloaded0.isEmpty() && !reloaded1.isEmpty(); }, 5000));
    EXPECT_EQ(members[1]->deviceData().name(), QStringLiteral("Dev 1"));

    SubmitPresetRequest *preset = group->submitRawPresetToPresetIdx(
        {QByteArray(32, 'p')}, PresetInfoList::ActiveIndex, true);
    EXPECT_EQ(preset->cmdTimeout(), Device::recallTimeoutMs);
    EXPECT_TRUE(ended(preset));
    // Each member gets the whole write.
    const int presetType = int(V2MsgType::Preset);
    EXPECT_GT(devices.receivedCount(0, presetType, false), 0);
    EXPECT_EQ(devices.receivedCount(1, presetType, false),
              devices.receivedCount(0, presetType, false));
}

TEST_F(DeviceGroupOverUdp, readsPresetsFromTheMemberTheComponentNames)
{
    const int presetType = int(V2MsgType::Preset);
    const auto readsOwnComponent = [&](int device) {
        for (const QByteArray &datagram : devices.engines[size_t(device)]->received()) {
            const BasicHeader header(datagram);
            if (header.msgType() == presetType && header.isFlagSet(BasicHeader::StatusBit::REQ))
                return header.componentId() == 254;
        }
        return false;
    };
    struct Case
    {
        const char *name;
        std::optional<quint8> component;
        int member;
    };
    const Case cases[] = {
        {"no component", std::nullopt, 0},
        {"component 254", quint8(254), 0},
        {"component 1", quint8(1), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &engine : devices.engines)
            engine->clearReceived();
        RetrievePresetRequest *read = group->sendRetrievePresetRequest({2, true, 0}, c.component);
        ASSERT_NE(read, nullptr);
        ended(read);
        EXPECT_TRUE(readsOwnComponent(c.member));
        EXPECT_FALSE(readsOwnComponent(1 - c.member));
    }

    ZkTest::LogCapture log;
    EXPECT_EQ(group->sendRetrievePresetRequest({2, true, 0}, quint8(2)), nullptr);
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST_F(DeviceGroupOverUdp, reloadStandsForAllMembersReads)
{
    BasicRequest *reload = group->reloadDeviceData();
    EXPECT_TRUE(ended(reload));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(devices.receivedCount(i, int(V2MsgType::DeviceData), true), 1) << "member " << i;
    }
}

// Children are answered by mock devices; the script decides who fails.
TEST(GroupMetaRequest, endsWhenAllChildrenFinishOrAtTheFirstFailure)
{
    for (const bool firstFails : {false, true}) {
        SCOPED_TRACE(firstFails ? "first child fails" : "all finish");
        ZkTest::ScriptedMockDevice quick;
        ZkTest::ScriptedMockDevice slow;
        quick.setAnswerDelay(1);
        slow.setAnswerDelay(30);
        if (firstFails) {
            quick.setScript([](const DeviceCommand &) -> std::pair<AbstractHeaderPtr, QByteArray> {
                throw MockDeviceError(DeviceError(DeviceError::ErrCode::BUSY));
            });
        }
        const auto identify = [](const AbstractDeviceCommandFactory *f) {
            return QList<DeviceCommand>{f->identifyCmd(0)};
        };
        auto *first = new SimpleCommandRequest(&quick, identify);
        auto *second = new SimpleCommandRequest(&slow, identify);
        QSignalSpy secondFinished(second, &AbstractRequest::finished);
        auto *meta = new GroupMetaRequest({first, second});
        QSignalSpy metaFinished(meta, &AbstractRequest::finished);
        QSignalSpy metaFailed(meta, &AbstractRequest::failed);
        bool secondDoneAtMetaEnd = false;
        QObject context;
        const auto atEnd = [&] { secondDoneAtMetaEnd = !secondFinished.isEmpty(); };
        QObject::connect(meta, &AbstractRequest::finished, &context, atEnd);
        QObject::connect(meta, &AbstractRequest::failed, &context, atEnd);

        meta->send();
        ASSERT_TRUE(ZkTest::waitUntil([&] { return !secondFinished.isEmpty(); }, 3000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (firstFails) {
            ASSERT_EQ(metaFailed.size(), 1);
            EXPECT_EQ(metaFailed.at(0).at(0).value<Reason>(), Reason::Rejected);
            EXPECT_FALSE(secondDoneAtMetaEnd);
            EXPECT_TRUE(metaFinished.isEmpty());
        } else {
            ASSERT_EQ(metaFinished.size(), 1);
            EXPECT_TRUE(secondDoneAtMetaEnd);
            EXPECT_TRUE(metaFailed.isEmpty());
        }
    }
}

} // namespace
