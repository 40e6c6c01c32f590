#include "bsatestfixture.h"

#include <base/binary/binaryconverter.h>
#include <base/core/recordcodec.h>
#include <base/device/modelinfo.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/presetmappingrequest.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presetlists/presetmaprecords.h>
#include <base/protocol/commands/livecommands.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <QSignalSpy>
#include <QTest>

#include <tests/base/devices/requestwatch.h>
#include <tests/support/logcapture.h>

namespace {

using Lzk::PresetInfoList;
using Index = PresetInfoList::Index;
using ErrCode = Lzk::DeviceError::ErrCode;
using Reason = Lzk::AbstractRequest::FailureReason;
using Lzk::V2MsgType;

// How a host request ended, with the device error of a refusal.
struct Ending
{
    bool finished = false;
    std::optional<Reason> failure;
    ErrCode error = ErrCode::NO_ERROR_CODE;
};

template <typename R, typename OnFinish> Ending endOf(R *request, OnFinish onFinish)
{
    Ending ending;
    bool ended = false;
    QObject::connect(request, &Lzk::AbstractRequest::finished, request, [&, request] {
        ending.finished = true;
        ended = true;
        onFinish(request);
    });
    QObject::connect(request, &Lzk::AbstractRequest::failed, request, [&, request](Reason reason) {
        ending.failure = reason;
        ending.error = request->error().code;
        ended = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ending;
}

template <typename R> Ending endOf(R *request)
{
    return endOf(request, [](R *) {});
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

class BsaMockDeviceCommands : public ZkTest::BsaDeviceTest
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<Lzk::MonitoringData>();
        device = makeDevice(bsaVendor, 1);
        device->setPreset({5, false, 0}, imageOf(*device, "Five"));
        device->setPreset({6, false, 0}, imageOf(*device, "Six"));
    }
    void TearDown() override
    {
        ZkTest::settle();
        device.reset();
    }

    Lzk::PresetListSyncer *syncer() const { return device->presetListSyncer(); }

    std::unique_ptr<Lzl::BsaMockDevice> device;
};

TEST_F(BsaMockDeviceCommands, hostRequestsReadDeviceDataListsMappingAndPresets)
{
    Lzk::DeviceData data;
    Lzk::DeviceDataExtension extension;
    auto *read = new Lzk::RetrieveDeviceDataRequest(device.get());
    read->send();
    EXPECT_TRUE(endOf(read, [&](Lzk::RetrieveDeviceDataRequest *r) {
                    data = r->deviceData();
                    extension = r->extension();
                }).finished);
    EXPECT_EQ(data.name(), "Beam One");
    EXPECT_EQ(data.typeId(), Lzk::DeviceTypeId{273});
    EXPECT_EQ(extension, device->deviceDataExtension());

    device->processPresetReorderCmd(bytes({0x48, 0, 0, 0}),
                                    bytes({4, 3, 0, 0}) + bytes({7, 1, 0, 0, 0, 0}));
    device->processPresetReorderCmd(bytes({0x28, 0, 0, 0}), QByteArray(24, '\2'));
    ASSERT_TRUE(ZkTest::runToEnd(syncer()->resyncPresetList()).finished);
    const PresetInfoList &list = syncer()->presetInfoList();
    ASSERT_EQ(list.data().size(), 2);
    EXPECT_EQ(list.name(0), "Five");
    EXPECT_EQ(list.presetIdx(1), (Index{6, false, 0}));
    EXPECT_EQ(syncer()->presetLibVersion(), 3);
    EXPECT_EQ(syncer()->presetFallbackMap().size(), 1);

    QList<Lzk::tPresetMappingEncoderAssignment> mapping;
    auto *mappingRead = new Lzk::RetrievePresetMappingRequest(device.get());
    mappingRead->send();
    EXPECT_TRUE(endOf(mappingRead, [&](Lzk::RetrievePresetMappingRequest *r) {
                    mapping = r->assignments();
                }).finished);
    ASSERT_EQ(mapping.size(), 1);
    EXPECT_EQ(mapping.first().idx, 7);
    EXPECT_EQ(mapping.first().bank, 1);

    QString name;
    EXPECT_TRUE(
        endOf(syncer()->retrievePresetByIdx({6, false, 0}, 0), [&](Lzk::RetrievePresetRequest *r) {
            name = r->preset()->deviceItem()->childData(u"name", 0).toString();
        }).finished);
    EXPECT_EQ(name, "Six");
}

TEST_F(BsaMockDeviceCommands, hostRequestsStoreRecallAndDelete)
{
    const auto preset = makePreset("Stored");
    EXPECT_TRUE(endOf(device->submitPresetToPresetIdx(*preset, {4, false, 0}, false)).finished);
    EXPECT_EQ(device->presetList().name(device->presetList().position({4, false, 0})), "Stored");

    EXPECT_TRUE(endOf(device->sendRecallRequest({4, false, 0}, {})).finished);
    EXPECT_EQ(device->activePresetIdx_(), (Index{4, false, 0}));
    EXPECT_EQ(liveName(*device), "Stored");

    // Nothing stored there: refused, and the device keeps what it runs.
    const Ending missing = endOf(device->sendRecallRequest({9, false, 0}, {}));
    EXPECT_EQ(missing.failure, Reason::Rejected);
    EXPECT_EQ(missing.error, ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(device->activePresetIdx_(), (Index{4, false, 0}));
    EXPECT_EQ(liveName(*device), "Stored");

    EXPECT_TRUE(endOf(syncer()->erasePresetByIdx({4, false, 0}, false, 0)).finished);
    EXPECT_EQ(device->presetList().position({4, false, 0}), -1);
    EXPECT_EQ(device->presetList().data().size(), 2);

    // The bank of a recall is not read: bank 0 is addressed.
    EXPECT_TRUE(endOf(device->sendRecallRequest({5, false, 3}, {})).finished);
    EXPECT_EQ(device->activePresetIdx_(), (Index{5, false, 0}));
}

TEST_F(BsaMockDeviceCommands, eraseFlashKeepsThePresetsOnlyWithFlagBitZero)
{
    EXPECT_TRUE(
        endOf(device->eraseFlashMemory(Lzk::EraseFlashFlag::FactoryPresetLibraries)).finished);
    EXPECT_EQ(device->presetList().data().size(), 2);

    EXPECT_TRUE(endOf(device->eraseFlashMemory({})).finished);
    EXPECT_TRUE(device->presetList().data().isEmpty());
    EXPECT_TRUE(device->responsePreset({5, false, 0}).isEmpty());
}

TEST_F(BsaMockDeviceCommands, offlineDeviceLetsRequestsTimeOut)
{
    device->setOnline(false);
    auto *read = new Lzk::RetrieveDeviceDataRequest(device.get());
    read->send();
    EXPECT_EQ(endOf(read).failure, Reason::TimedOut);
    EXPECT_EQ(endOf(device->sendRecallRequest({6, false, 0}, {})).failure, Reason::TimedOut);
    EXPECT_EQ(
        endOf(device->submitPresetToPresetIdx(*makePreset("Late"), {8, false, 0}, false)).failure,
        Reason::TimedOut);
    EXPECT_EQ(endOf(syncer()->resyncPresetList()).failure, Reason::TimedOut);
    EXPECT_EQ(device->presetList().position({8, false, 0}), -1);
    EXPECT_EQ(device->activePresetIdx_(), PresetInfoList::ActiveIndex);
}

TEST_F(BsaMockDeviceCommands, refusalsCarryTheirDeviceError)
{
    struct Case
    {
        const char *what;
        Lzk::DeviceCommand cmd;
        ErrCode code;
    };
    Lzk::tV2LiveCommandMsg unsupportedControl;
    unsupportedControl.controlFlags = 0x02;
    const Case cases[] = {
        {"no generic word",
         command(V2MsgType::DeviceData, true, bytes({0, 0, 0})),
         ErrCode::BAD_REQUEST},
        {"custom-controller list",
         command(V2MsgType::PresetList, true, bytes({0x02, 0, 0, 0})),
         ErrCode::BAD_REQUEST},
        {"user flag on a delete",
         command(V2MsgType::ErasePreset, false, bytes({1, 0, 5, 0})),
         ErrCode::BAD_REQUEST},
        {"dirty recall",
         command(V2MsgType::ActivePreset, false, bytes({0x08, 0x08, 5, 0, 0, 0})),
         ErrCode::BAD_REQUEST},
        {"live record with control bit 1",
         command(V2MsgType::LiveCmd, false, Lzk::recordBytes(unsupportedControl)),
         ErrCode::BAD_REQUEST},
        {"erase-flash read",
         command(V2MsgType::EraseFlash, true, bytes({0, 0, 0, 0})),
         ErrCode::BAD_REQUEST},
        {"message type 0", command(V2MsgType(0), false, bytes({0, 0, 0, 0})), ErrCode::BAD_REQUEST},
        {"message type 8", command(V2MsgType(8), false, bytes({0, 0, 0, 0})), ErrCode::BAD_REQUEST},
        {"monitoring",
         command(V2MsgType::Monitoring, true, bytes({0, 0, 0, 0})),
         ErrCode::BAD_REQUEST},
        {"short pulse",
         command(V2MsgType::LiveMode, false, bytes({0, 0, 0xE8, 3})),
         ErrCode::BAD_REQUEST},
        {"short device data",
         command(V2MsgType::DeviceData, false, QByteArray(40, '\0')),
         ErrCode::BAD_REQUEST},
        {"short mapping head",
         command(V2MsgType::PresetList, false, bytes({0x48, 0, 0, 0}), bytes({4, 1, 0})),
         ErrCode::BAD_REQUEST},
        {"short fallback head",
         command(V2MsgType::PresetList, false, bytes({0x68, 0, 0, 0}), bytes({4, 1, 0})),
         ErrCode::BAD_REQUEST},
        {"reorder",
         command(V2MsgType::PresetList, false, bytes({0, 0, 0, 0}), bytes({6, 5})),
         ErrCode::INTERNAL},
        {"recall of an empty slot",
         command(V2MsgType::ActivePreset, false, bytes({0, 0x08, 9, 0, 0, 0})),
         ErrCode::UNKNOWN_RESOURCE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(*device, c.cmd), c.code);
    }
    EXPECT_EQ(device->presetList().data().size(), 2);
    EXPECT_TRUE(device->fallbackMap().isEmpty());
    EXPECT_EQ(device->deviceData().name(), "Beam One");
}

TEST_F(BsaMockDeviceCommands, replyHeaderIsTheRequestsAsFinalReplyOfThisDevice)
{
    const Lzk::DeviceCommand cmd = command(V2MsgType::DeviceData, true, bytes({0, 0, 0, 0}));
    const auto [header, data] = device->executeCmd(cmd);
    const auto *reply = dynamic_cast<const Lzk::BasicHeader *>(header.get());
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->isFlagSet(Lzk::BasicHeader::StatusBit::RES));
    EXPECT_TRUE(reply->isFinal());
    EXPECT_EQ(reply->uniqueId(), device->uniqueId());
    EXPECT_EQ(reply->seqNo(), cmd.header->seqNo());
    EXPECT_EQ(reply->msgType(), 2);
    EXPECT_EQ(data.size(), 2 + 68 + 134);
}

TEST_F(BsaMockDeviceCommands, mappingReadWinsOverListBits)
{
    device->processPresetReorderCmd(bytes({0x08, 0, 0, 0}), QByteArray(12, '\1'));
    const auto [header, data]
        = device->executeCmd(command(V2MsgType::PresetList, true, bytes({0x08, 0x07, 0, 0})));
    EXPECT_EQ(data, bytes({0, 0, 0xFF, 0}) + QByteArray(12, '\1'));
}

TEST_F(BsaMockDeviceCommands, recallAddressesBankZeroAndTheActiveRecordReportsIt)
{
    ASSERT_FALSE(
        refusal(*device, command(V2MsgType::ActivePreset, false, bytes({0, 0x08, 5, 0, 3, 0}))));
    EXPECT_EQ(device->activePresetIdx_(), (Index{5, false, 0}));
    EXPECT_EQ(liveName(*device), "Five");

    const auto activeRecord = [this] {
        const auto [header, data]
            = device->executeCmd(command(V2MsgType::ActivePreset, true, bytes({0, 0, 0, 0})));
        EXPECT_TRUE(data.isEmpty());
        EXPECT_EQ(header->msgType(), 4);
        return header->msgData();
    };
    EXPECT_EQ(activeRecord(), bytes({0, 0x08, 5, 0, 0, 0}));

    // A live command marks the live preset modified until the next recall.
    const Lzk::LiveCmd mute
        = Lzk::buildV2LiveCmdFromValue(Lzk::TIAddr{"device", "output", 0, "mute"}, 1, false);
    ASSERT_FALSE(
        refusal(*device, command(V2MsgType::LiveCmd, false, Lzk::recordBytes(mute.first))));
    EXPECT_TRUE(device->isLiveModified());
    EXPECT_EQ(activeRecord(), bytes({0, 0x09, 5, 0, 0, 0}));

    ASSERT_FALSE(
        refusal(*device, command(V2MsgType::ActivePreset, false, bytes({1, 0x08, 6, 0, 0, 0}))));
    EXPECT_EQ(activeRecord(), bytes({0, 0x08, 6, 0, 0, 0}));
    EXPECT_EQ(liveName(*device), "Six");
}

TEST_F(BsaMockDeviceCommands, returnToTheEncoderSetting)
{
    device->processPresetReorderCmd(bytes({0x08, 0, 0, 0}),
                                    bytes({9, 0, 0, 0, 0, 0}) + bytes({6, 0, 0, 0, 0, 0}));
    device->setEncoderIdx({0, 1});
    const Lzk::DeviceCommand back
        = command(V2MsgType::ActivePreset, false, bytes({4, 0, 0xFF, 0xFF}));
    ASSERT_FALSE(refusal(*device, back));
    EXPECT_EQ(device->activePresetIdx_(), (Index{6, false, 0}));
    EXPECT_EQ(liveName(*device), "Six");

    // Position (0, 0) names preset 9, which is not stored.
    device->setEncoderIdx({0, 0});
    EXPECT_EQ(refusal(*device, back), ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(device->activePresetIdx_(), (Index{6, false, 0}));
    EXPECT_EQ(liveName(*device), "Six");

    // Another vendor has no encoder scheme: the live slot is reloaded from itself.
    const auto other = makeDevice(0x31, 1);
    other->setLivePreset(makePreset("Running").get());
    ASSERT_FALSE(refusal(*other, back));
    EXPECT_EQ(other->activePresetIdx_(), PresetInfoList::ActiveIndex);
    EXPECT_EQ(liveName(*other), "Running");
}

TEST_F(BsaMockDeviceCommands, liveCommandsChangeTheLivePresetAndSkipTextPayloads)
{
    device->setLivePreset(makePreset("Live", {}, 0, 2).get());
    const Lzk::TIAddr mute0{"device", "output", 0, "mute"};
    const Lzk::TIAddr mute1{"device", "output", 1, "mute"};
    const Lzk::TIAddr phase1{"device", "output", 1, "phase-inversion"};

    // A text record whose payload looks like a record muting output 0.
    const QByteArray hidden = Lzk::recordBytes(Lzk::buildV2LiveCmdFromValue(mute0, 1, false).first);
    Lzk::tV2LiveCommandMsg text
        = Lzk::buildV2LiveCmdFromString(Lzk::TIAddr{"device", "name"}, QStringLiteral("x")).first;
    text.value = quint32(hidden.size());
    QByteArray payload = Lzk::recordBytes(text) + hidden;
    payload += Lzk::recordBytes(Lzk::buildV2LiveCmdFromValue(mute1, 1, false).first);
    payload += Lzk::recordBytes(Lzk::buildV2LiveCmdFromValue(phase1, 1, false).first);
    payload += "tail"; // fewer than 16 bytes are ignored
    ASSERT_FALSE(refusal(*device, command(V2MsgType::LiveCmd, false, payload)));

    const Lzk::DPreset *live = device->livePreset();
    EXPECT_FALSE(live->readValue(mute0).toBool());
    EXPECT_TRUE(live->readValue(mute1).toBool());
    EXPECT_TRUE(live->readValue(phase1).toBool());
    EXPECT_EQ(liveName(*device), "Live");
    // The live slot holds the changed preset.
    const auto decoded = device->binaryConverter()->buildPresetFromBinary(device->liveImage());
    EXPECT_TRUE(decoded->readValue(mute1).toBool());

    // An address the preset does not have is ignored.
    const QByteArray absent = Lzk::recordBytes(
        Lzk::buildV2LiveCmdFromValue(Lzk::TIAddr{"device", "output", 7, "mute"}, 1, false).first);
    EXPECT_FALSE(refusal(*device, command(V2MsgType::LiveCmd, false, absent)));
}

TEST_F(BsaMockDeviceCommands, connectionPulseRunsMonitoringUntilItsTimeout)
{
    ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.bsa.debug=true"));
    QSignalSpy packets(device.get(), &Lzk::Device::receivedMonitoringData);
    const auto pulse = [](int timeoutMs, int period) {
        QByteArray payload(8, '\0');
        Lzk::storeLe<quint16>(payload.data() + 2, quint16(timeoutMs));
        payload[4] = char(period);
        return command(V2MsgType::LiveMode, false, payload);
    };
    EXPECT_FALSE(device->isMonitoring());

    ASSERT_FALSE(refusal(*device, pulse(400, 2)));
    ASSERT_FALSE(refusal(*device, pulse(400, 2)));
    EXPECT_TRUE(device->isMonitoring());
    EXPECT_TRUE(packets.wait(2000));
    const int connectionLines = int(log.texts().filter("Connection, monitoring period:").size());
    EXPECT_EQ(connectionLines, 1); // only the first pulse of a connection logs
    EXPECT_TRUE(QTest::qWaitFor([this] { return !device->isMonitoring(); }, 5000));
    EXPECT_TRUE(log.contains("Mock: Live Mode connection timed out"));
    const qsizetype afterTimeout = packets.count();
    QTest::qWait(60);
    EXPECT_EQ(packets.count(), afterTimeout);

    // Period 0 stops the stream at once and keeps the connection.
    ASSERT_FALSE(refusal(*device, pulse(400, 2)));
    ASSERT_FALSE(refusal(*device, pulse(400, 0)));
    EXPECT_FALSE(device->isMonitoring());
    EXPECT_TRUE(device->isConnected());
}

TEST_F(BsaMockDeviceCommands, monitoringPacketDrawsTheSharedPatternAndAppliesOutputGains)
{
    auto live = makePreset("Two ways", {}, 0, 2);
    live->deviceItem()->child(u"output", 0)->setChildData(u"gain", 0.0);
    live->deviceItem()->child(u"output", 1)->setChildData(u"gain", -6.0);
    device->setLivePreset(live.get());
    QSignalSpy packets(device.get(), &Lzk::Device::receivedMonitoringData);

    Lzl::BsaMockDevice::resetLevelCursor();
    device->sendMonitoringPacket();
    ASSERT_EQ(packets.count(), 1);
    auto data = packets.at(0).at(1).value<Lzk::MonitoringData>();
    ASSERT_TRUE(data.isValid());
    EXPECT_EQ(data.inputLevels(), (QList<float>{0.15f}));
    const QList<float> outputs = data.outputLevels();
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_FLOAT_EQ(outputs.at(0), 0.2f);
    EXPECT_NEAR(outputs.at(1), 0.25 * 0.501187, 1e-6);
    EXPECT_EQ(data.currentInputtype(), 3);
    EXPECT_EQ(data.thermoTemp(), 0);
    EXPECT_EQ(packets.at(0).at(2).toInt(), 0);

    // The cursor is shared by every device; the second packet goes on from there.
    live->deviceItem()->child(u"output", 1)->setChildData(u"mute", true);
    device->setLivePreset(live.get());
    const auto second = makeDevice();
    second->setLivePreset(live.get());
    QSignalSpy secondPackets(second.get(), &Lzk::Device::receivedMonitoringData);
    second->sendMonitoringPacket();
    ASSERT_EQ(secondPackets.count(), 1);
    data = secondPackets.at(0).at(1).value<Lzk::MonitoringData>();
    EXPECT_EQ(data.inputLevels(), (QList<float>{0.3f}));
    EXPECT_EQ(data.outputLevels(), (QList<float>{0.6f, 0.0f}));
    EXPECT_EQ(Lzl::BsaMockDevice::levelCursor(), 6);

    device->setOnline(false);
    device->sendMonitoringPacket();
    EXPECT_EQ(packets.count(), 1);
    EXPECT_EQ(Lzl::BsaMockDevice::levelCursor(), 6);
}

} // namespace
