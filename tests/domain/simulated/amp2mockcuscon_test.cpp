#include "amp2mockfixture.h"

#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/core/littleendian.h>
#include <base/cuscon/definition/cusconctldefinition.h>
#include <base/cuscon/definition/cuscondefinitionrecords.h>
#include <base/cuscon/requests/retrievecusconlistrequest.h>
#include <base/cuscon/requests/retrievecusconvaluesrequest.h>
#include <base/protocol/commands/livecommands.h>

#include <gtest/gtest.h>

#include <QColor>

#include <tests/support/logcapture.h>

namespace {

using Lzk::CusConCtlType;
using Lzk::CusConMuteValue;
using Lzk::TIAddr;
using ZkTest::Amp2MockTest;
using ZkTest::Amp2Sent;
using ErrCode = Lzk::DeviceError::ErrCode;

constexpr quint32 mockId = 0xFFFF0000;
const TIAddr input0{"device", "input", 0};
const TIAddr input1{"device", "input", 1};

Lzk::CusConEqValue eqBands(int n)
{
    auto bands = std::make_unique<Lzk::CusConEqValue::Bands>();
    for (int i = 0; i < n; ++i)
        bands->append({Lzk::BiquadParam{200.0 * (i + 1), Lzk::Eqtype::Bell, 1.0, -3.0}, true});
    return Lzk::CusConEqValue(std::move(bands));
}

Lzk::CusConDefinition
controller(const QByteArray &id, CusConCtlType type, const TIAddr &address, int nBands = 0)
{
    Lzk::CusConDefinition definition(
        QStringLiteral("Display %1").arg(QString::fromLatin1(id)), QColor(10, 20, 30), id);
    definition.addControl(
        {"Ctl", type, {{mockId, address}}, nBands ? eqBands(nBands) : Lzk::CusConEqValue()});
    return definition;
}

Lzk::CusConValue gainOf(double dB)
{
    return {CusConCtlType::Gain, QVariant::fromValue(Lzk::CusConGainValue{false, dB}), false};
}

class Amp2MockCusConTest : public Amp2MockTest
{
protected:
    Amp2Sent install(const Lzk::CusConDefinition &definition)
    {
        const QByteArray blob = definition.dataForDevice(mockId, *device->binaryConverter());
        return sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
            return QList<Lzk::DeviceCommand>{
                f->customControllerCmd(false, definition.infoStruct(), blob)};
        });
    }

    Amp2Sent submitValues(const Lzk::CusConDefinition &definition, const Lzk::CusConValues &values)
    {
        const QByteArray blob
            = device->binaryConverter()->convertCusConValuesToBinaryPlusHeader(values);
        return sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
            return QList<Lzk::DeviceCommand>{
                f->submitCusConValuesCmd(definition.infoStruct(), blob)};
        });
    }

    // A controller command: the 27-byte record, then the value bytes.
    Amp2Sent
    command(const QByteArray &id, quint8 flags, CusConCtlType type, const QByteArray &value)
    {
        QByteArray payload(27, '\0');
        payload[0] = char(flags);
        payload.replace(2, id.size(), id);
        payload[25] = 0;
        payload[26] = char(type);
        return sendRaw(14, false, payload + value);
    }

    QByteArray bare(const Lzk::CusConValue &value) const
    {
        return device->binaryConverter()->convertSingleValueToBinary(value);
    }

    quint64 resourceWord(int k) const
    {
        const QByteArray record = device->deviceDataExtension()
                                      .readRecord(0, Lzk::ExtensionRecordType::ResourceState)
                                      .value_or(QByteArray(66, '\0'));
        return Lzk::loadLe<quint64>(record.constData() + 2 + 8 * k);
    }

    // Changes the live preset behind the host's back, as a front panel would.
    template <typename Edit> void editLive(Edit edit)
    {
        std::unique_ptr<Lzk::DPreset> live = device->getLivePresetClone();
        edit(*live);
        device->setLivePreset(*live);
    }

    const Lzl::Amp2MockDevice::CusConEntry &entry(const QByteArray &name) const
    {
        const auto it = device->cusCons().find(name);
        EXPECT_NE(it, device->cusCons().cend()) << name.constData();
        return *it;
    }

    Amp2Sent liveGroup(const Lzk::LiveCmdGroup &group)
    {
        return sendCmds([&](const Lzk::AbstractDeviceCommandFactory *f) {
            return QList<Lzk::DeviceCommand>{Lzk::buildV2LiveGroupCmd(*f, group)};
        });
    }
};

TEST_F(Amp2MockCusConTest, installedControllerIsListedAndASecondOfTheSameNameIsRefused)
{
    const Lzk::CusConDefinition first = controller("stage", CusConCtlType::Gain, input0);
    ASSERT_TRUE(install(first).finished);

    auto *list = new Lzk::RetrieveCusconListRequest(device.get());
    QList<Lzk::tCusConInfoWithName> listed;
    QObject::connect(list, &Lzk::AbstractRequest::finished, list, [&] {
        listed = list->result().lists.value(0);
    });
    ASSERT_TRUE(sendAndWait(list).finished);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(Lzk::textOfField(listed.first().info.id), "stage");
    EXPECT_EQ(Lzk::textOfField(listed.first().name), "Display stage");

    Lzk::CusConDefinition second = controller("stage", CusConCtlType::Delay, input1);
    EXPECT_EQ(install(second).error.code, ErrCode::UNKNOWN_RESOURCE);
    ASSERT_EQ(device->cusCons().size(), 1);
    EXPECT_EQ(device->cusCons().first().first.controls().at(0).type, CusConCtlType::Gain);
}

TEST_F(Amp2MockCusConTest, valuesThatSetMuteOrHaveExtraEntriesAreRefused)
{
    const Lzk::CusConDefinition mute = controller("quiet", CusConCtlType::Mute, input1);
    ASSERT_TRUE(install(mute).finished);
    const auto valuesOf = [](CusConMuteValue m) {
        return Lzk::CusConValues{false, {{CusConCtlType::Mute, QVariant::fromValue(m), false}}};
    };

    EXPECT_EQ(submitValues(mute, valuesOf(CusConMuteValue::Muted)).error.code,
              ErrCode::BAD_REQUEST);
    Lzk::CusConValues extra = valuesOf(CusConMuteValue::NoState);
    extra.ctlValues.append(extra.ctlValues.first());
    EXPECT_EQ(submitValues(mute, extra).error.code, ErrCode::BAD_REQUEST);
    EXPECT_EQ(entry("quiet").second.ctlValues.size(), 1);

    Lzk::CusConValues stored = valuesOf(CusConMuteValue::NoState);
    stored.isBypass = true;
    ASSERT_TRUE(submitValues(mute, stored).finished);
    auto *read = new Lzk::RetrieveCusConValuesRequest("quiet", device.get());
    Lzk::CusConValues readBack;
    QObject::connect(
        read, &Lzk::AbstractRequest::finished, read, [&] { readBack = read->values(); });
    ASSERT_TRUE(sendAndWait(read).finished);
    EXPECT_TRUE(readBack.isBypass);
    ASSERT_EQ(readBack.ctlValues.size(), 1);

    EXPECT_EQ(submitValues(controller("nobody", CusConCtlType::Mute, input1),
                           valuesOf(CusConMuteValue::NoState))
                  .error.code,
              ErrCode::UNKNOWN_RESOURCE);
}

TEST_F(Amp2MockCusConTest, controllerMessagesShorterThanTheRecordAreRefused)
{
    ASSERT_TRUE(install(controller("keep", CusConCtlType::Gain, input0)).finished);
    QByteArray shortMsg(20, '\0');
    shortMsg.replace(9, 4, "keep");
    for (const int type : {13, 15, 16}) {
        EXPECT_EQ(sendRaw(type, false, shortMsg, QByteArray(8, '\1')).error.code,
                  ErrCode::BAD_REQUEST)
            << type;
        EXPECT_EQ(sendRaw(type, true, shortMsg).error.code, ErrCode::BAD_REQUEST) << type;
    }
    EXPECT_EQ(device->cusCons().size(), 1);
    EXPECT_EQ(command("keep", 0, CusConCtlType::Gain, {}).error.code, ErrCode::UNKNOWN_RESOURCE)
        << "a command with a gain control but no value";
}

TEST_F(Amp2MockCusConTest, bypassCommandNeedsItsByteAndSetsOrClearsTheBypass)
{
    ASSERT_TRUE(install(controller("bp", CusConCtlType::Gain, input0)).finished);
    EXPECT_EQ(command("bp", 0x02, CusConCtlType::Gain, {}).error.code, ErrCode::BAD_REQUEST);
    ASSERT_TRUE(command("bp", 0x02, CusConCtlType::Gain, QByteArray(1, '\1')).finished);
    EXPECT_TRUE(entry("bp").second.isBypass);
    ASSERT_TRUE(command("bp", 0x02, CusConCtlType::Gain, QByteArray(1, '\0')).finished);
    EXPECT_FALSE(entry("bp").second.isBypass);

    EXPECT_EQ(
        command("bp", 0, CusConCtlType::Delay, bare({CusConCtlType::Delay, 10, false})).error.code,
        ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(command("none", 0, CusConCtlType::Gain, bare(gainOf(1))).error.code,
              ErrCode::UNKNOWN_RESOURCE);
    EXPECT_EQ(sendRaw(14, false, QByteArray(26, '\0')).error.code, ErrCode::BAD_REQUEST);
}

TEST_F(Amp2MockCusConTest, muteCommandWritesEveryOutputTheChannelRoutesTo)
{
    // Outputs 0 and 2 play input 1.
    editLive([](Lzk::DPreset &live) {
        live.deviceItem()->child(u"output", 0)->setChildData(u"input-ref", 1);
        live.deviceItem()->child(u"output", 1)->setChildData(u"input-ref", 0);
        live.deviceItem()->child(u"output", 2)->setChildData(u"input-ref", 1);
    });
    ASSERT_TRUE(install(controller("mute", CusConCtlType::Mute, input1)).finished);
    const Lzk::CusConValue muted{
        CusConCtlType::Mute, QVariant::fromValue(CusConMuteValue::Muted), false};
    const QVariant entryBefore = entry("mute").second.ctlValues.at(0).value;
    ASSERT_TRUE(command("mute", 0, CusConCtlType::Mute, bare(muted)).finished);

    const auto outputMuted = [this](int i) {
        return device->livePreset()
            ->deviceItem()
            ->child(u"output", i)
            ->childData(u"mute", 0)
            .toBool();
    };
    EXPECT_TRUE(outputMuted(0));
    EXPECT_FALSE(outputMuted(1));
    EXPECT_TRUE(outputMuted(2));
    EXPECT_FALSE(outputMuted(3));
    // The live slot holds the change too.
    const auto stored = device->binaryConverter()->buildPresetFromBinary(
        device->responsePreset(Lzk::PresetInfoList::ActiveIndex));
    EXPECT_TRUE(stored->deviceItem()->child(u"output", 2)->childData(u"mute", 0).toBool());
    // The stored entry keeps its old state.
    EXPECT_EQ(entry("mute").second.ctlValues.at(0).value, entryBefore);

    const Lzk::CusConValue partial{
        CusConCtlType::Mute, QVariant::fromValue(CusConMuteValue::PartiallyMuted), false};
    EXPECT_EQ(command("mute", 0, CusConCtlType::Mute, bare(partial)).error.code,
              ErrCode::BAD_REQUEST);
}

TEST_F(Amp2MockCusConTest, gainOverflowAndEqConflictBitsAndBypass)
{
    // Input 0 at the top of its gain range, input 1 with room for only two more EQ bands.
    editLive([](Lzk::DPreset &live) {
        Lzk::TreeItem *in0 = live.deviceItem()->child(u"input", 0);
        in0->setChildData(u"gain", 20.0);
        Lzk::TreeItem *in1 = live.deviceItem()->child(u"input", 1);
        while (in1->childCountByXmlTag(u"eq") < 22)
            in1->createChild(u"eq");
    });
    EXPECT_EQ(resourceWord(0), 0xFu);
    EXPECT_EQ(resourceWord(1), 0u);
    EXPECT_EQ(resourceWord(3), 0u);

    const Lzk::CusConDefinition gain = controller("gain", CusConCtlType::Gain, input0);
    ASSERT_TRUE(install(gain).finished);
    ASSERT_TRUE(submitValues(gain, {false, {gainOf(6.0)}}).finished);
    EXPECT_EQ(resourceWord(1), 0x1u);

    const Lzk::CusConDefinition eq = controller("eq", CusConCtlType::EqParametric, input1, 3);
    ASSERT_TRUE(install(eq).finished);
    ASSERT_TRUE(
        submitValues(
            eq, {false, {{CusConCtlType::EqParametric, QVariant::fromValue(eqBands(3)), false}}})
            .finished);
    EXPECT_EQ(resourceWord(3), 0x2u);
    // The live preset itself is not changed by the controllers.
    EXPECT_EQ(device->livePreset()->deviceItem()->child(u"input", 1)->childCountByXmlTag(u"eq"),
              22);

    // Overall bypass: as if the controller were not there.
    ASSERT_TRUE(command("gain", 0x02, CusConCtlType::Gain, QByteArray(1, '\1')).finished);
    EXPECT_EQ(resourceWord(1), 0u);
    EXPECT_EQ(resourceWord(3), 0x2u);
    ASSERT_TRUE(command("eq", 0x02, CusConCtlType::EqParametric, QByteArray(1, '\1')).finished);
    EXPECT_EQ(resourceWord(3), 0u);
    EXPECT_EQ(resourceWord(0), 0xFu);
}

TEST_F(Amp2MockCusConTest, erasingAControllerFoldsItsValuesIntoTheLivePreset)
{
    const Lzk::CusConDefinition gain = controller("plus3", CusConCtlType::Gain, input0);
    ASSERT_TRUE(install(gain).finished);
    ASSERT_TRUE(submitValues(gain, {false, {gainOf(3.0)}}).finished);
    const double before
        = device->livePreset()->deviceItem()->child(u"input", 0)->childData(u"gain", 0).toDouble();

    ASSERT_TRUE(sendCmds([](const Lzk::AbstractDeviceCommandFactory *f) {
                    return QList<Lzk::DeviceCommand>{f->eraseCusConCmd("plus3")};
                }).finished);
    EXPECT_TRUE(device->cusCons().isEmpty());
    EXPECT_DOUBLE_EQ(
        device->livePreset()->deviceItem()->child(u"input", 0)->childData(u"gain", 0).toDouble(),
        before + 3.0);
    EXPECT_EQ(sendCmds([](const Lzk::AbstractDeviceCommandFactory *f) {
                  return QList<Lzk::DeviceCommand>{f->eraseCusConCmd("plus3")};
              }).error.code,
              ErrCode::UNKNOWN_RESOURCE);
}

TEST_F(Amp2MockCusConTest, liveCommandsChangeTheLivePresetAndRefusalsAnswerErrorOne)
{
    const TIAddr newEq{"device", "input", 0, "eq", 0};
    ASSERT_TRUE(liveGroup({Lzk::buildV2LiveCmdFromValue(newEq, 1, false)}).finished);
    EXPECT_EQ(device->livePreset()->deviceItem()->child(u"input", 0)->childCountByXmlTag(u"eq"), 1);
    EXPECT_TRUE(device->liveModified());

    struct Case
    {
        const char *what;
        Lzk::LiveCmdGroup group;
        const char *logged;
    };
    const TIAddr mute1{"device", "input", 1, "mute"};
    const Case cases[] = {
        {"container value 2", {Lzk::buildV2LiveCmdFromValue(newEq, 2, false)}, "Unsupported value"},
        {"removal of a missing child",
         {Lzk::buildV2LiveCmdFromValue(TIAddr{"device", "input", 0, "eq", 5}, 0, false)},
         "Ignoring cmd for addr"},
        {"earlier command stays, missing address refused",
         {Lzk::buildV2LiveCmdFromValue(mute1, 1, false),
          Lzk::buildV2LiveCmdFromValue(TIAddr{"device", "input", 9, "mute"}, 1, false)},
         "Ignoring cmd for addr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZkTest::LogCapture log;
        const Amp2Sent sent = liveGroup(c.group);
        EXPECT_FALSE(sent.finished);
        EXPECT_EQ(sent.error.code, ErrCode::BAD_REQUEST);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)));
        EXPECT_EQ(device->livePreset()->deviceItem()->child(u"input", 0)->childCountByXmlTag(u"eq"),
                  1);
    }
    EXPECT_TRUE(device->livePreset()->readValue(mute1).toBool());

    ASSERT_TRUE(liveGroup({Lzk::buildV2LiveCmdFromValue(newEq, 0, false)}).finished);
    EXPECT_EQ(device->livePreset()->deviceItem()->child(u"input", 0)->childCountByXmlTag(u"eq"), 0);
}

TEST_F(Amp2MockCusConTest, emptyLiveMessageSucceedsAndRecomputesTheResourceState)
{
    // The resource record is stale until something recomputes it.
    Lzk::DeviceDataExtension stale = device->deviceDataExtension();
    QByteArray zeroed(66, '\0');
    zeroed[0] = 5;
    zeroed[1] = 66;
    Lzk::DeviceDataExtension::replaceResourceState(stale, zeroed, 0);
    ASSERT_TRUE(device->processLiveCmd({}));
    EXPECT_EQ(resourceWord(0), 0xFu);
    EXPECT_TRUE(sendRaw(1, false, QByteArray(4, '\0')).finished);
    EXPECT_TRUE(device->liveModified());
}

} // namespace
