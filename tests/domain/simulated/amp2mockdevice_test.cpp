#include "amp2mockfixture.h"

#include <base/core/littleendian.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/commands/livecommands.h>
#include <base/protocol/monitoring/monitoringdata.h>
#include <domain/simulated/modelinfoextension.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include <tests/support/logcapture.h>

namespace {

using Lzl::Amp2MockDevice;
using ZkTest::Amp2MockTest;
using ZkTest::Amp2Sent;
using ZkTest::LogCapture;
using Index = Lzk::PresetInfoList::Index;
using ErrCode = Lzk::DeviceError::ErrCode;

constexpr Index live = Lzk::PresetInfoList::ActiveIndex;

quint64 wordAt(const QByteArray &bytes, qsizetype offset)
{
    return Lzk::loadLe<quint64>(bytes.constData() + offset);
}

QByteArray resourceRecord(const Lzk::DeviceDataExtension &extension)
{
    return extension.readRecord(0, Lzk::ExtensionRecordType::ResourceState).value_or(QByteArray());
}

TEST_F(Amp2MockTest, freshDeviceReportsItsThreeExtensionRecords)
{
    Amp2MockDevice fresh(amp2Data(), s_repo, spec(), 0xFFFF0007, false);
    const QByteArray block = fresh.deviceDataExtension().blocks().value(0);
    ASSERT_EQ(block.size(), 50 + 66 + 10);
    EXPECT_EQ(
        block.left(50),
        Lzl::buildModelInfoExtension(QStringLiteral("Virtual Device"), spec().modelId(), {}, {}));
    EXPECT_EQ(quint8(block[50]), 5);
    EXPECT_EQ(quint8(block[51]), 66);
    EXPECT_EQ(wordAt(block, 52), 1u);
    EXPECT_EQ(block.mid(60, 56), QByteArray(56, '\0'));
    EXPECT_EQ(quint8(block[116]), 9);
    EXPECT_EQ(Lzk::loadLe<quint32>(block.constData() + 118), 0u);
    EXPECT_EQ(Lzk::loadLe<quint32>(block.constData() + 122), 152580u);
    EXPECT_FALSE(fresh.isStandaloneController());
}

TEST_F(Amp2MockTest, deviceDataReadCarriesRecordAndExtension)
{
    auto *read = new Lzk::RetrieveDeviceDataRequest(device.get());
    Lzk::DeviceData data;
    Lzk::DeviceDataExtension extension;
    quint32 id = 0;
    QObject::connect(read, &Lzk::AbstractRequest::finished, read, [&] {
        data = read->deviceData();
        extension = read->extension();
        id = read->uniqueId();
    });
    ASSERT_TRUE(sendAndWait(read).finished);
    EXPECT_EQ(data.name(), QStringLiteral("Amp2"));
    EXPECT_EQ(id, 0xFFFF0000u);
    EXPECT_EQ(extension, device->deviceDataExtension());
    // The live preset's four inputs are controllable.
    EXPECT_EQ(wordAt(resourceRecord(extension), 2), 0xFu);
}

TEST_F(Amp2MockTest, deviceDataWriteReplacesTheRecordAndShortWritesAreRefused)
{
    QSignalSpy changed(device.get(), &Lzk::Device::deviceDataChanged);
    const Lzk::DeviceData original = amp2Data();
    const Lzk::tDeviceData record = original.data().first();
    Lzk::DeviceData renamed(record);
    renamed.setName(QStringLiteral("Renamed"));
    const Amp2Sent ok = sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
        return f->sendDeviceDataCmds(std::as_const(renamed).data().first(), {}, false, 0);
    });
    ASSERT_TRUE(ok.finished);
    EXPECT_EQ(device->deviceData().name(), QStringLiteral("Renamed"));
    EXPECT_EQ(changed.size(), 1);

    const QByteArray shortWrite = QByteArray(2, '\0') + record.toBytes().left(60);
    const Amp2Sent refused = sendRaw(2, false, shortWrite);
    EXPECT_FALSE(refused.finished);
    EXPECT_EQ(refused.error.code, ErrCode::BAD_REQUEST);
    EXPECT_EQ(device->deviceData().name(), QStringLiteral("Renamed"));
    EXPECT_EQ(changed.size(), 1);
}

QByteArray passwordRecord(quint8 flags, const QByteArray &hash, int length = 14)
{
    QByteArray record(14, '\0');
    record[0] = 10;
    record[1] = char(length);
    record[2] = char(flags);
    record.replace(6, hash.size(), hash);
    return record.left(length);
}

TEST_F(Amp2MockTest, passwordRecordsSetAndClearHashAndFlagsWithoutLoggingTheHash)
{
    const QByteArray hash = QByteArray::fromHex("0123456789abcdef");
    struct Case
    {
        quint8 flags;
        bool hashStored;
        bool flag1;
        bool flag2;
    };
    // Applied in order: set, then lock flag alone, then clear.
    const Case cases[] = {
        {0x05, true, true, false},
        {0x0A, true, true, true},
        {0x01, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        LogCapture log(QStringLiteral("zk.domain.simulated.amp2.debug=true"));
        const Amp2Sent sent = sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
            return f->sendDeviceDataCmds({}, passwordRecord(c.flags, hash), true, 0);
        });
        ASSERT_TRUE(sent.finished);
        EXPECT_EQ(device->pwHash(), c.hashStored ? hash : QByteArray());
        EXPECT_EQ(bool(device->deviceData().genericFlags() & 0x02), c.flag1);
        EXPECT_EQ(bool(device->deviceData().genericFlags() & 0x04), c.flag2);
        EXPECT_TRUE(log.contains(QStringLiteral("setPw")));
        EXPECT_FALSE(log.contains(QStringLiteral("0123456789")));
        EXPECT_FALSE(log.contains(QStringLiteral("01 23 45")));
    }

    const Amp2Sent shortRecord = sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
        return f->sendDeviceDataCmds({}, passwordRecord(0x05, hash, 10), true, 0);
    });
    EXPECT_EQ(shortRecord.error.code, ErrCode::BAD_REQUEST);
    EXPECT_TRUE(device->pwHash().isEmpty());
}

TEST_F(Amp2MockTest, modelInfoWriteReplacesTheRecord)
{
    const QByteArray info
        = Lzl::buildModelInfoExtension(QStringLiteral("Renamed Model"), 77, {}, {});
    ASSERT_TRUE(sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
                    return f->sendDeviceDataCmds({}, info, true, 0);
                }).finished);
    EXPECT_EQ(device->deviceDataExtension().blocks().value(0).left(50), info);
}

TEST_F(Amp2MockTest, presetListShowsOnlyUserPresetsInBankThenIndexOrder)
{
    device->setPreset({3, true, 1}, namedImage(QStringLiteral("B1 three")), false);
    device->setPreset({7, true, 0}, namedImage(QStringLiteral("B0 seven")), false);
    device->setPreset({1, true, 1}, namedImage(QStringLiteral("B1 one")), false);
    device->setPreset({2, false, 0}, namedImage(QStringLiteral("Factory")), false);
    device->setPreset({4, false, 17}, namedImage(QStringLiteral("Library")), false);

    const Lzk::PresetInfoList &list = device->presetList();
    ASSERT_EQ(list.data().size(), 3);
    EXPECT_EQ(list.presetIdx(0), (Index{7, true, 0}));
    EXPECT_EQ(list.presetIdx(1), (Index{1, true, 1}));
    EXPECT_EQ(list.presetIdx(2), (Index{3, true, 1}));
    EXPECT_EQ(list.name(1), QStringLiteral("B1 one"));
    EXPECT_EQ(list.data().at(0).dataSize, device->presets().at({7, true, 0}).size());

    // The long form, as the host asks for it, with the library version block.
    const QByteArray reply = device->responsePresetList(true, true);
    EXPECT_EQ(reply.left(8), QByteArray::fromHex("50 00 ff 00 04 ff 00 00"));
    EXPECT_EQ(reply.size(), 8 + 3 * 32);
}

TEST_F(Amp2MockTest, presetsSubmittedByTheHostAreListedByTheListRequest)
{
    auto *submit = new Lzk::SubmitPresetRequest(
        device.get(), {namedImage(QStringLiteral("Evening"))}, {5, true, 0});
    ASSERT_TRUE(sendAndWait(submit).finished);

    auto *read = new Lzk::RetrievePresetListRequest(device.get());
    Lzk::PresetInfoList list;
    QObject::connect(
        read, &Lzk::AbstractRequest::finished, read, [&] { list = read->presetInfoList(); });
    ASSERT_TRUE(sendAndWait(read).finished);
    ASSERT_EQ(list.data().size(), 1);
    EXPECT_EQ(list.presetIdx(0), (Index{5, true, 0}));
    EXPECT_EQ(list.name(0), QStringLiteral("Evening"));
}

TEST_F(Amp2MockTest, addPresetTakesFirstFreeBank0SlotAndFactoryErasureKeepsOtherBanks)
{
    const QByteArray image = namedImage(QStringLiteral("x"));
    for (quint8 i = 0; i < 3; ++i)
        device->setPreset({i, false, 0}, image, false);
    device->addPreset(*emptyGlobal());
    EXPECT_EQ(device->presets().count({3, false, 0}), 1u);

    for (const quint8 bank : {15, 16, 24, 31, 32})
        device->setPreset({0, false, bank}, image, false);
    device->deleteFactoryPresets();
    for (const quint8 bank : {15, 32})
        EXPECT_EQ(device->presets().count({0, false, bank}), 1u) << int(bank);
    for (const quint8 bank : {16, 24, 31})
        EXPECT_EQ(device->presets().count({0, false, bank}), 0u) << int(bank);
}

TEST_F(Amp2MockTest, recallCopiesTheStoredImageAndBit3KeepsLiveChangesMarked)
{
    std::unique_ptr<Lzk::DPreset> stored = emptyGlobal();
    stored->deviceItem()->setChildData(u"name", QStringLiteral("Stored"));
    device->setPreset({2, true, 0}, imageOf(*stored), false);

    const auto recall = [this](Lzk::PresetRecallFlags flags) {
        return sendCmds([flags](const Lzk::AbstractDeviceCommandFactory *f) {
            return QList<Lzk::DeviceCommand>{f->recallPresetCmd({2, true, 0}, flags)};
        });
    };

    // A live command marks the live preset as modified.
    const Lzk::LiveCmdGroup group{
        Lzk::buildV2LiveCmdFromValue({"device", "input", 1, "mute"}, 1, false)};
    ASSERT_TRUE(sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
                    return QList<Lzk::DeviceCommand>{Lzk::buildV2LiveGroupCmd(*f, group)};
                }).finished);
    ASSERT_TRUE(device->liveModified());

    ASSERT_TRUE(recall(Lzk::PresetRecallFlag::Dirty).finished);
    EXPECT_EQ(device->activePresetIdx_(), (Index{2, true, 0}));
    EXPECT_TRUE(device->liveModified());
    EXPECT_TRUE(device->presetListSyncer()->isDirty());
    EXPECT_EQ(device->livePreset()->deviceItem()->childData(u"name", 0).toString(),
              QStringLiteral("Stored"));

    ASSERT_TRUE(recall({}).finished);
    EXPECT_FALSE(device->liveModified());
    EXPECT_FALSE(device->presetListSyncer()->isDirty());
}

TEST_F(Amp2MockTest, recallOfAnEmptySlotIsRefusedAndKeepsTheLivePreset)
{
    const QByteArray liveBefore = device->responsePreset(live);
    const Amp2Sent sent = sendCmds([](const Lzk::AbstractDeviceCommandFactory *f) {
        return QList<Lzk::DeviceCommand>{f->recallPresetCmd({9, true, 0}, {})};
    });
    EXPECT_EQ(sent.error.code, ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(device->responsePreset(live), liveBefore);
    EXPECT_EQ(device->activePresetIdx_(), live);
}

TEST_F(Amp2MockTest, shortLongFormRecallFallsBackToTheLiveSlot)
{
    LogCapture log;
    const Amp2Sent sent = sendRaw(4, false, QByteArray::fromHex("00 08 02 00 00"));
    EXPECT_TRUE(sent.finished);
    EXPECT_TRUE(log.contains(QStringLiteral("Got broken (too small) msg of type")));
    EXPECT_EQ(device->activePresetIdx_(), live);
}

TEST_F(Amp2MockTest, presetTransferReadsAndWrites)
{
    // A read of an empty slot answers with no data and no error.
    auto *read = new Lzk::RetrievePresetRequest(device.get(), {8, true, 0}, 0, true);
    const ZkTest::RequestOutcome empty = sendAndWait(read);
    EXPECT_FALSE(empty.failure == Lzk::AbstractRequest::Rejected);

    // Index byte 255 with the user flag still means the live slot.
    std::unique_ptr<Lzk::DPreset> next = emptyGlobal();
    next->deviceItem()->setChildData(u"name", QStringLiteral("Next live"));
    const QByteArray image = imageOf(*next);
    ASSERT_TRUE(sendRaw(6, false, QByteArray::fromHex("01 00 ff 00"), image).finished);
    EXPECT_EQ(device->responsePreset(live), image);
    EXPECT_EQ(device->presets().count({255, true, 0}), 0u);
    EXPECT_EQ(device->livePreset()->deviceItem()->childData(u"name", 0).toString(),
              QStringLiteral("Next live"));
}

TEST_F(Amp2MockTest, refusedMessagesAnswerWithDeviceErrorOne)
{
    struct Case
    {
        const char *what;
        int type;
        bool read;
        QByteArray payload;
        const char *logged;
    };
    const Case cases[] = {
        {"list read with CRT bit 4",
         3,
         true,
         QByteArray::fromHex("10 01 00 00"),
         "contains unsupported CRT flags"},
        {"no generic word", 3, true, QByteArray::fromHex("00 01"), "contains no msg"},
        {"firmware", 11, false, QByteArray(4, '\0'), "Unsupported cmd:"},
        {"identify", 17, false, QByteArray(4, '\0'), "Unsupported cmd:"},
        {"erase flash read", 7, true, QByteArray(4, '\0'), nullptr},
        {"cuscon and xover list at once", 3, true, QByteArray::fromHex("22 01 00 00"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Amp2Sent sent = sendRaw(c.type, c.read, c.payload);
        EXPECT_FALSE(sent.finished);
        EXPECT_EQ(sent.error.code, ErrCode::BAD_REQUEST);
        if (c.logged)
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)));
    }
    // Bit 3 alone is accepted and answered with the preset list.
    EXPECT_TRUE(sendRaw(3, true, QByteArray::fromHex("08 01 00 00")).finished);
}

TEST_F(Amp2MockTest, eraseFlashFlagsPickWhatIsErased)
{
    const QByteArray image = namedImage(QStringLiteral("p"));
    const auto fill = [&] {
        device->setPreset({0, false, 16}, image, false);
        device->setPreset({1, true, 0}, image, false);
    };
    const auto erase = [this](Lzk::EraseFlashFlags flags) {
        return sendCmds([flags](const Lzk::AbstractDeviceCommandFactory *f) {
            return f->eraseFlashCmds(flags);
        });
    };

    fill();
    ASSERT_TRUE(erase(Lzk::EraseFlashFlag::FactoryPresetLibraries).finished);
    EXPECT_EQ(device->presets().count({0, false, 16}), 0u);
    EXPECT_EQ(device->presets().count({1, true, 0}), 1u);
    EXPECT_EQ(device->presetLibraryVersion(), 255);

    fill();
    ASSERT_TRUE(erase({}).finished);
    EXPECT_EQ(device->presets().size(), 1u); // only the new empty live preset
    EXPECT_EQ(device->presets().count(live), 1u);
    ASSERT_NE(device->livePreset(), nullptr);
    EXPECT_EQ(device->livePreset()->deviceItem()->childCountByXmlTag(u"input"), 4);
}

TEST_F(Amp2MockTest, connectionPulseDrivesMonitoringUntilTheTimeOut)
{
    QSignalSpy packets(device.get(), &Lzk::Device::receivedMonitoringData);
    const auto pulse = [this](quint16 timeout, quint8 period) {
        return sendCmds([=](const Lzk::AbstractDeviceCommandFactory *f) {
            return QList<Lzk::DeviceCommand>{f->liveModePulseCmd(timeout, period, false)};
        });
    };
    ASSERT_TRUE(pulse(7000, 10).finished);
    EXPECT_TRUE(device->monitoringTimer()->isActive());
    EXPECT_EQ(device->monitoringTimer()->interval(), 100);
    EXPECT_TRUE(device->connectionTimer()->isActive());
    EXPECT_EQ(device->connectionTimer()->interval(), 7000);
    EXPECT_TRUE(packets.wait(1000));

    ASSERT_TRUE(pulse(7000, 0).finished);
    EXPECT_FALSE(device->monitoringTimer()->isActive());
    EXPECT_TRUE(device->connectionTimer()->isActive());

    ASSERT_TRUE(pulse(30, 1).finished);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !device->monitoringTimer()->isActive(); }, 2000));
    EXPECT_FALSE(device->connectionTimer()->isActive());
}

TEST_F(Amp2MockTest, offlineDeviceSendsNoMonitoringPacket)
{
    QSignalSpy packets(device.get(), &Lzk::Device::receivedMonitoringData);
    device->setOnline(false);
    device->sendMonitoringPacket();
    EXPECT_EQ(packets.size(), 0);
    device->setOnline(true);
    device->sendMonitoringPacket();
    EXPECT_EQ(packets.size(), 1);
}

TEST_F(Amp2MockTest, monitoringPacketLayoutAndInputTypes)
{
    // Three inputs of types 0, 1 and 3.
    std::unique_ptr<Lzk::DPreset> preset = emptyGlobal();
    Lzk::TreeItem *deviceItem = preset->deviceItem();
    deviceItem->removeChild(deviceItem->child(u"input", 3));
    const int types[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        deviceItem->child(u"input", i)->setChildDataFromBinaryImported(u"inputtype", types[i]);
    device->setLivePreset(*preset);

    Amp2MockDevice::resetRandomGenerator();
    QList<Lzk::MonitoringData> packets;
    QObject::connect(device.get(),
                     &Lzk::Device::receivedMonitoringData,
                     [&packets](Lzk::Device *, const Lzk::MonitoringData &data, int component) {
                         EXPECT_EQ(component, 0);
                         packets.append(data);
                     });
    device->sendMonitoringPacket();
    ASSERT_EQ(packets.size(), 1);
    const Lzk::MonitoringData data = packets.first();
    ASSERT_TRUE(data.isValid());
    const QList<float> inputs = data.inputLevels();
    const QList<float> outputs = data.outputLevels();
    ASSERT_EQ(inputs.size(), 12);
    ASSERT_EQ(outputs.size(), 4);

    // The same draws again, in input-then-output order.
    Amp2MockDevice::resetRandomGenerator();
    std::mt19937 &generator = Amp2MockDevice::randomGenerator();
    for (int i = 0; i < 16; ++i) {
        const float u = float(double(generator()) / 4294967296.0);
        const float expected = 0.9f * (-std::log(1.0f - u) / 4.0f);
        EXPECT_FLOAT_EQ(i < 12 ? inputs.at(i) : outputs.at(i - 12), expected) << i;
    }
    QList<int> inputTypes;
    for (int i = 0; i < 8; ++i)
        inputTypes.append(data.effHwiPerInput(i));
    EXPECT_EQ(inputTypes, (QList<int>{0, 1, 3, 16, 16, 16, 16, 16}));
    EXPECT_EQ(data.fanSpeed_rpm(1), 4500);
    EXPECT_EQ(data.voltage(3), 224);
    EXPECT_EQ(data.temperature_degC(0), 42);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(data.signalState(i) != Lzk::MonitoringData::NoSignal, inputs.at(i) > 0.00001f)
            << i;
}

TEST_F(Amp2MockTest, sharedGeneratorIsTheStandardOneAndLevelsFollowTheDistribution)
{
    Amp2MockDevice::resetRandomGenerator();
    std::mt19937 &generator = Amp2MockDevice::randomGenerator();
    generator.discard(9999);
    EXPECT_EQ(generator(), 4123659995u);

    // 625 packets of 16 levels, drawn by two devices from the one generator.
    Amp2MockDevice::resetRandomGenerator();
    std::unique_ptr<Amp2MockDevice> second = makeDevice(false);
    double sum = 0.0;
    int n = 0;
    const auto add = [&](Lzk::Device *, const Lzk::MonitoringData &data, int) {
        for (const float x : data.inputLevels() + data.outputLevels()) {
            sum += x;
            ++n;
        }
    };
    QObject::connect(device.get(), &Lzk::Device::receivedMonitoringData, add);
    QObject::connect(second.get(), &Lzk::Device::receivedMonitoringData, add);
    for (int i = 0; i < 625; ++i)
        (i % 2 ? second : device)->sendMonitoringPacket();
    ASSERT_EQ(n, 10000);
    EXPECT_NEAR(sum / n, 0.9 * 0.25, 0.02 * 0.9 * 0.25);
}

} // namespace
