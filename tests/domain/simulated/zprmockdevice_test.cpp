#include "zprfixture.h"

#include <base/device/tdevicedata.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/protocol/commands/livecommands.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtEndian>

#include <tests/support/logcapture.h>

namespace ZprMockDeviceTests {

using ZprTest::ZprDeviceTest;
using Index = Lzk::PresetInfoList::Index;
using ErrCode = Lzk::DeviceError::ErrCode;

QList<Index> listedIndexes(const Lzk::PresetInfoList &list)
{
    QList<Index> out;
    for (const auto &entry : list.data())
        out.append(entry.idx);
    return out;
}

TEST_F(ZprDeviceTest, freshDeviceReportsAnEmptyListAndTheLiveSlot)
{
    const QByteArray list = answer(command(3, true, bytes({0, 1, 0, 0}))).second;
    EXPECT_EQ(list, bytes({0, 0, 255, 0}));
    EXPECT_EQ(device->activeIdx(), Lzk::PresetInfoList::ActiveIndex);
    EXPECT_EQ(quint8(activeWord().at(2)), 255);
}

TEST_F(ZprDeviceTest, numbersPresetsFromTheFirstFreeNumber)
{
    const QByteArray image = imageOf(*basePreset("F", 2, 4));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device->addBinaryPreset(image, false), (Index{quint8(i), false, 0}));
    device->deletePreset(Index{1, false, 0});
    EXPECT_EQ(device->addBinaryPreset(image, false), (Index{1, false, 0}));
    EXPECT_EQ(listedIndexes(device->presetList()),
              (QList<Index>{{0, false, 0}, {2, false, 0}, {1, false, 0}}));
    // User presets count on their own.
    EXPECT_EQ(device->addBinaryPreset(image, true), (Index{0, true, 0}));
}

TEST_F(ZprDeviceTest, fullNumberRangeIsRefusedInsteadOfLooping)
{
    const QByteArray image = imageOf(*basePreset("F", 1, 1));
    for (int i = 0; i < 256; ++i)
        device->setPreset(Index{quint8(i), true, 0}, image);
    try {
        device->addBinaryPreset(image, true);
        FAIL() << "a 257th user preset was numbered";
    } catch (const Lzk::MockDeviceError &e) {
        EXPECT_EQ(e.error().code, ErrCode::OUT_OF_RESOURCE);
    }
    EXPECT_EQ(device->addBinaryPreset(image, false), (Index{0, false, 0}));
}

TEST_F(ZprDeviceTest, recallAndLiveCommandSetTheActiveWord)
{
    for (const char *name : {"A", "B", "C"})
        device->addPreset(basePreset(name, 2, 4).get(), false);

    EXPECT_FALSE(refusal(command(4, false, bytes({0, 0x08, 2, 0}))));
    EXPECT_EQ(activeWord(), bytes({0, 4, 2, 2}));
    EXPECT_EQ(device->livePreset()->readValue(Lzk::TIAddr{"device", "name"}).toString(), "C");

    const Lzk::LiveCmd cmd
        = Lzk::buildV2LiveCmdFromValue(Lzk::TIAddr{"device", "output", 1, "mute"}, 1, false);
    EXPECT_FALSE(refusal(command(1, false, Lzk::recordBytes(cmd.first))));
    EXPECT_EQ(activeWord(), bytes({0, 5, 2, 2}));
    EXPECT_TRUE(
        device->livePreset()->readValue(Lzk::TIAddr{"device", "output", 1, "mute"}).toBool());
    // The live slot carries the change too.
    const auto stored = device->binaryConverter()->buildPresetFromBinary(
        device->responsePreset(Lzk::PresetInfoList::ActiveIndex));
    EXPECT_TRUE(stored->readValue(Lzk::TIAddr{"device", "output", 1, "mute"}).toBool());
}

TEST_F(ZprDeviceTest, userPresetIsRecalledOntoItsBase)
{
    auto base = basePreset("Base", 2, 4);
    base->writeValue(Lzk::TIAddr{"device", "output", 2, "gain"}, -3.0, false);
    // Band 1 of three is the user's.
    const Lzk::TIAddr out1{"device", "output", 1};
    base->setNChildren(out1, QStringLiteral("eq"), 3);
    for (int k = 0; k < 3; ++k) {
        base->writeValue(Lzk::TIAddr{out1, "eq", k, "is-special"}, k == 1, false);
        base->writeValue(Lzk::TIAddr{out1, "eq", k, "frequency"}, 1000.0 * (k + 1), false);
    }
    device->setPreset(Index{0, false, 0}, imageOf(*base));
    auto user = userPresetOn(*base, 0, "Mine");
    user->writeValue(Lzk::TIAddr{"device", "input", 1, "gain"}, -6.0, false);
    user->writeValue(Lzk::TIAddr{out1, "eq", 0, "frequency"}, 700.0, false);
    device->setPreset(Index{3, true, 0}, imageOf(*user));
    EXPECT_EQ(device->presetList().data().last().baseIdx.idx, 0);

    EXPECT_FALSE(refusal(command(4, false, bytes({0, 0x0A, 3, 0}))));
    EXPECT_EQ(activeWord(), bytes({0, 6, 3, 0}));
    const Lzk::DPreset *live = device->livePreset();
    EXPECT_EQ(live->presetTypeId(), Lzk::PresetTypes::Zpr);
    EXPECT_DOUBLE_EQ(live->readValue(Lzk::TIAddr{"device", "input", 1, "gain"}).toDouble(), -6.0);
    EXPECT_DOUBLE_EQ(live->readValue(Lzk::TIAddr{"device", "output", 2, "gain"}).toDouble(), -3.0);
    // The user's band lands on the special band (the image lists special bands first); the
    // others keep the base's values.
    QList<double> special;
    QList<double> fixed;
    for (int k = 0; k < live->nChildren(out1, QStringLiteral("eq")); ++k) {
        const double frequency
            = live->readValue(Lzk::TIAddr{out1, "eq", k, "frequency"}).toDouble();
        if (live->readValue(Lzk::TIAddr{out1, "eq", k, "is-special"}).toBool())
            special.append(frequency);
        else
            fixed.append(frequency);
    }
    EXPECT_EQ(special, QList<double>{700.0});
    EXPECT_EQ(fixed, (QList<double>{1000.0, 3000.0}));
    EXPECT_EQ(Lzk::TreeItemAddressHelper::readPresetName(live), "Mine");

    // Deleting the recalled user preset falls back to its base and keeps playing.
    device->deletePreset(Index{3, true, 0});
    EXPECT_EQ(device->activeIdx(), (Index{0, false, 0}));
    EXPECT_TRUE(device->isLiveModified());
    EXPECT_DOUBLE_EQ(
        device->livePreset()->readValue(Lzk::TIAddr{"device", "input", 1, "gain"}).toDouble(),
        -6.0);
}

TEST_F(ZprDeviceTest, recallOfAnEmptySlotIsRefusedAndChangesNothing)
{
    device->addPreset(basePreset("A", 2, 4).get(), false);
    ASSERT_FALSE(refusal(command(4, false, bytes({0, 0x08, 0, 0}))));
    const QByteArray liveBefore = device->responsePreset(Lzk::PresetInfoList::ActiveIndex);

    EXPECT_EQ(refusal(command(4, false, bytes({0, 0x08, 7, 0}))), ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(refusal(command(4, false, bytes({0, 0x0A, 0, 0}))), ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(device->activeIdx(), (Index{0, false, 0}));
    EXPECT_EQ(device->responsePreset(Lzk::PresetInfoList::ActiveIndex), liveBefore);
    EXPECT_EQ(activeWord(), bytes({0, 4, 0, 0}));
}

TEST_F(ZprDeviceTest, reorderNeedsFlagByteFiveAndKeepsFactoryPresetsFirst)
{
    const QByteArray image = imageOf(*basePreset("P", 1, 1));
    for (const Index &index :
         {Index{0, false, 0}, Index{1, true, 0}, Index{1, false, 0}, Index{3, true, 0}})
        device->setPreset(index, image);

    EXPECT_EQ(refusal(command(3, false, bytes({1, 0, 0, 0, 3, 1}))), ErrCode::BAD_REQUEST);
    EXPECT_EQ(listedIndexes(device->presetList()),
              (QList<Index>{{0, false, 0}, {1, true, 0}, {1, false, 0}, {3, true, 0}}));

    EXPECT_FALSE(refusal(command(3, false, bytes({5, 0, 0, 0, 3, 1}))));
    EXPECT_EQ(listedIndexes(device->presetList()),
              (QList<Index>{{0, false, 0}, {1, false, 0}, {3, true, 0}, {1, true, 0}}));
}

TEST_F(ZprDeviceTest, deviceDataWritesReplaceTheRecordOrOnlyTheVendorFields)
{
    Lzk::tDeviceData record = ZkTest::makeRecord(QStringLiteral("Renamed"), 136);
    record.serial = 77;
    QByteArray whole = bytes({0, 0}) + Lzk::DeviceData(record).toBytes();
    EXPECT_FALSE(refusal(command(2, false, whole)));
    EXPECT_EQ(device->deviceData().name(), "Renamed");
    EXPECT_EQ(device->name(), "Renamed");
    EXPECT_EQ(device->deviceData().serial(), 77);

    QByteArray vendor(18, '\0');
    vendor[0] = 2;
    vendor[1] = 18;
    qToLittleEndian<quint32>(0x105, vendor.data() + 2);
    qToLittleEndian<quint16>(0x99, vendor.data() + 6);
    qToLittleEndian<quint16>(1234, vendor.data() + 8);
    vendor[10] = 0x1D;
    EXPECT_FALSE(refusal(command(2, false, bytes({1, 0}) + vendor)));
    const Lzk::DeviceData data = device->deviceData();
    EXPECT_EQ(data.name(), "Renamed");
    EXPECT_EQ(data.hardwareFeatures(), 0x105u);
    EXPECT_EQ(quint16(data.typeId()), 0x99);
    EXPECT_EQ(data.serial(), 1234);
    EXPECT_EQ(quint8(data.vendorId()), 0x1D);

    // Too short to hold what it announces: refused, nothing read past the end.
    EXPECT_EQ(refusal(command(2, false, whole.left(40))), ErrCode::BAD_REQUEST);
    EXPECT_EQ(refusal(command(2, false, bytes({1, 0, 2, 6, 5, 0, 0, 0}))), ErrCode::BAD_REQUEST);
    EXPECT_EQ(device->deviceData(), data);
}

TEST_F(ZprDeviceTest, deviceDataReplyCarriesTheExtension)
{
    const QByteArray reply = answer(command(2, true, bytes({0, 0, 0, 0}))).second;
    ASSERT_EQ(reply.size(), 70 + 4 + 6 + 50 + 66);
    EXPECT_EQ(reply.mid(70, 4), bytes({1, 4, 0, 0}));
    EXPECT_EQ(reply.mid(74, 6), bytes({3, 6, 0x20, 0x03, 0, 0}));
    EXPECT_EQ(reply.mid(80 + 2, 14), QByteArray("Virtual Device"));
    EXPECT_EQ(reply.at(130), 5);
    EXPECT_EQ(qFromLittleEndian<quint64>(reply.constData() + 132), 0x03u); // two inputs
    EXPECT_EQ(qFromLittleEndian<quint64>(reply.constData() + 164), 0u);    // no special output
}

TEST_F(ZprDeviceTest, modelInfoWriteKeepsOwnFlagsAndSecondIdUnlessFlagged)
{
    QByteArray model(50, '\0');
    model[0] = 4;
    model[1] = 50;
    model.replace(2, 4, "Amp9");
    qToLittleEndian<quint16>(0x55, model.data() + 30);
    EXPECT_FALSE(refusal(command(2, false, bytes({1, 0}) + model)));
    auto own = device->deviceDataExtension().readRecord(0, Lzk::ExtensionRecordType::ModelInfo);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->mid(2, 4), QByteArray("Amp9"));
    EXPECT_EQ(own->at(28), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(own->constData() + 30), 42);

    model[28] = 1;
    EXPECT_FALSE(refusal(command(2, false, bytes({1, 0}) + model)));
    own = device->deviceDataExtension().readRecord(0, Lzk::ExtensionRecordType::ModelInfo);
    EXPECT_EQ(qFromLittleEndian<quint16>(own->constData() + 30), 0x55);
}

TEST_F(ZprDeviceTest, commandsRefusedByTheFlagCheckOrTheType)
{
    struct Case
    {
        const char *what;
        int type;
        QByteArray payload;
        const char *warning;
    };
    const QList<Case> cases{
        {"no generic word", 2, bytes({0, 0}), "Received packet contains no msg"},
        {"reboot", 12, bytes({2, 0, 0, 0}), "Received packet contains unsupported CRT flags"},
        {"type 12 without flags", 12, bytes({0, 0, 0, 0}), "Unsupported cmd: 12"},
        {"identify", 17, bytes({0, 0, 0, 0}), "Unsupported cmd: 17"},
        {"recall flag bit 1", 4, bytes({2, 0x08, 0, 0}), "unsupported CRT flags"},
        {"live text flag in a pulse", 9, bytes({1, 0, 0, 0, 0}), "unsupported CRT flags"},
        {"short pulse", 9, bytes({0, 0, 0, 0}), "Connection pulse too short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.zpr*=true"));
        EXPECT_EQ(refusal(command(c.type, false, c.payload)), ErrCode::BAD_REQUEST);
        EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(ZprDeviceTest, liveCommandsSkipTextPayloadsAndUnknownAddresses)
{
    const Lzk::TIAddr mute1{"device", "output", 1, "mute"};
    const Lzk::TIAddr mute2{"device", "output", 2, "mute"};
    // The text bytes are laid out like a record that would mute output 2.
    const QByteArray disguised
        = Lzk::recordBytes(Lzk::buildV2LiveCmdFromValue(mute2, 1, false).first);
    Lzk::tV2LiveCommandMsg text
        = Lzk::buildV2LiveCmdFromValue(Lzk::TIAddr{"device", "name"}, 0, false).first;
    text.controlFlags = Lzk::tV2LiveCommandMsg::textPayloadBit;
    text.value = quint32(disguised.size());
    const QByteArray unknown = Lzk::recordBytes(
        Lzk::buildV2LiveCmdFromValue(Lzk::TIAddr{"device", "output", 9, "mute"}, 1, false).first);
    const QByteArray payload
        = Lzk::recordBytes(text) + disguised + unknown
          + Lzk::recordBytes(Lzk::buildV2LiveCmdFromValue(mute1, 1, false).first)
          + bytes({1, 2, 3});

    ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.zpr*=true"));
    EXPECT_FALSE(refusal(command(1, false, payload)));
    EXPECT_FALSE(device->livePreset()->readValue(mute2).toBool());
    EXPECT_TRUE(device->livePreset()->readValue(mute1).toBool());
    EXPECT_EQ(device->livePreset()->readValue(Lzk::TIAddr{"device", "name"}).toString(), "Live");
    EXPECT_TRUE(log.contains("Ignoring cmd for addr"));
}

TEST_F(ZprDeviceTest, presetTransferStoresAndReadsSlotsAndTheLiveImage)
{
    const QByteArray image = imageOf(*basePreset("Stored", 2, 4));
    EXPECT_FALSE(refusal(command(6, false, bytes({1, 0, 4, 0}), image)));
    EXPECT_EQ(device->presetList().data().last().idx, (Index{4, true, 0}));
    EXPECT_EQ(device->presetList().data().last().name, "Stored");
    EXPECT_EQ(answer(command(6, true, bytes({1, 0, 4, 0}))).second, image);
    EXPECT_TRUE(answer(command(6, true, bytes({0, 0, 4, 0}))).second.isEmpty());

    // Number 255 is the live slot whatever the user flag says; the live preset is not decoded.
    EXPECT_FALSE(refusal(command(6, false, bytes({1, 0, 255, 0}), image)));
    EXPECT_EQ(answer(command(6, true, bytes({0, 0, 255, 0}))).second, image);
    EXPECT_EQ(device->livePreset()->readValue(Lzk::TIAddr{"device", "name"}).toString(), "Live");
    EXPECT_EQ(device->presetList().data().size(), 1);

    // An image the encoder rejects is an internal error and stores nothing.
    EXPECT_THROW(device->executeCmd(command(6, false, bytes({0, 0, 5, 0}), "junk")),
                 Lzk::Exception);
    EXPECT_FALSE(device->hasStoredPreset(Index{5, false, 0}));
}

TEST_F(ZprDeviceTest, eraseFlashEmptiesPresetsButKeepsTheActiveIndex)
{
    device->addPreset(basePreset("A", 2, 4).get(), false);
    ASSERT_FALSE(refusal(command(4, false, bytes({0, 0x08, 0, 0}))));
    EXPECT_FALSE(refusal(command(7, false, bytes({0, 0, 0, 0}))));
    EXPECT_TRUE(device->presetList().data().isEmpty());
    EXPECT_FALSE(device->hasStoredPreset(Index{0, false, 0}));
    EXPECT_TRUE(device->hasStoredPreset(Lzk::PresetInfoList::ActiveIndex));
    EXPECT_EQ(activeWord(), bytes({0, 4, 0, 0}));
}

class ZprMonitoringTest : public ZprDeviceTest
{
protected:
    ZprMonitoringTest()
    {
        qRegisterMetaType<Lzk::MonitoringData>();
        Lzl::ZprMockDevice::resetLevelCounter();
    }

    Lzk::MonitoringData nextPacket()
    {
        QSignalSpy spy(device.get(), &Lzk::Device::receivedMonitoringData);
        device->sendMonitoringPacket();
        EXPECT_EQ(spy.size(), 1);
        if (spy.isEmpty())
            return {};
        EXPECT_EQ(spy.first().at(2).toInt(), 0);
        return spy.first().at(1).value<Lzk::MonitoringData>();
    }
};

void expectLevels(const QList<float> &actual, const QList<float> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual.at(i), expected.at(i), 1e-6) << "level " << i;
}

TEST_F(ZprMonitoringTest, firstPacketsDrawFromTheTableAndScaleByOutputGain)
{
    device->setLivePreset(basePreset("Two", 2, 2).get());
    Lzk::DPreset *live = const_cast<Lzk::DPreset *>(device->livePreset());
    live->writeValue(Lzk::TIAddr{"device", "output", 1, "mute"}, true, false);

    const Lzk::MonitoringData first = nextPacket();
    ASSERT_TRUE(first.isValid());
    expectLevels(first.inputLevels(), {0.05f, 0.1f, 0.04f, 0.2f});
    // Output 1 is muted; outputs 2 to 5 do not exist and go out as drawn.
    expectLevels(first.outputLevels(), {0.03f, 0.0f, 0.45f, 0.006f, 0.7f, 0.09f});

    const Lzk::MonitoringData second = nextPacket();
    expectLevels(second.inputLevels(), {1.5f, 0.6f, 0.1f, 0.8f});
    expectLevels(second.outputLevels(), {0.07f, 0.0f, 0.15f, 0.015f, 0.02f, 0.003f});
}

TEST_F(ZprMonitoringTest, outputGainsFollowTheLivePreset)
{
    device->setLivePreset(basePreset("Six", 2, 6).get());
    Lzk::DPreset *live = const_cast<Lzk::DPreset *>(device->livePreset());
    live->writeValue(Lzk::TIAddr{"device", "output", 0, "gain"}, 6.0, false);
    live->writeValue(Lzk::TIAddr{"device", "output", 5, "mute"}, true, false);
    const QList<float> gains = device->outputGains();
    ASSERT_EQ(gains.size(), 6);
    EXPECT_NEAR(gains.at(0), 1.995262f, 1e-5);
    EXPECT_FLOAT_EQ(gains.at(1), 1.0f);
    EXPECT_FLOAT_EQ(gains.at(5), 0.0f);
    expectLevels(nextPacket().outputLevels(),
                 {0.03f * gains.at(0), 0.5f, 0.45f, 0.006f, 0.7f, 0.0f});
}

TEST_F(ZprMonitoringTest, pulsesStartAndStopMonitoringAndTheConnectionTimeout)
{
    QByteArray pulse(8, '\0');
    qToLittleEndian<quint16>(7000, pulse.data() + 2);
    pulse[4] = 1;
    {
        ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.zpr*=true"));
        EXPECT_FALSE(refusal(command(9, false, pulse)));
        EXPECT_TRUE(log.contains("Connection, monitoring period:"));
    }
    EXPECT_TRUE(device->isMonitoring());
    QSignalSpy spy(device.get(), &Lzk::Device::receivedMonitoringData);
    EXPECT_TRUE(spy.wait(2000));

    // Only the first pulse of a connection is logged.
    pulse[4] = 0;
    {
        ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.zpr*=true"));
        EXPECT_FALSE(refusal(command(9, false, pulse)));
        EXPECT_FALSE(log.contains("Connection, monitoring period:"));
    }
    EXPECT_FALSE(device->isMonitoring());
    EXPECT_TRUE(device->isConnected());

    // A short time-out ends monitoring but leaves the device online.
    qToLittleEndian<quint16>(20, pulse.data() + 2);
    pulse[4] = 1;
    EXPECT_FALSE(refusal(command(9, false, pulse)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !device->isConnected(); }, 2000));
    EXPECT_FALSE(device->isMonitoring());
    EXPECT_TRUE(device->isOnline());
}

TEST_F(ZprMonitoringTest, offlineDeviceSendsNoPackets)
{
    device->setOnline(false);
    QSignalSpy spy(device.get(), &Lzk::Device::receivedMonitoringData);
    device->sendMonitoringPacket();
    EXPECT_TRUE(spy.isEmpty());
}

} // namespace ZprMockDeviceTests
