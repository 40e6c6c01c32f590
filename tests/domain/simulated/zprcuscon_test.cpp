#include "zprfixture.h"

#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/core/recordcodec.h>
#include <base/cuscon/requests/retrievecuscondefinitionrequest.h>
#include <base/cuscon/requests/retrievecusconlistrequest.h>
#include <base/cuscon/requests/retrievecusconvaluesrequest.h>
#include <base/cuscon/requests/submitcuscondefinitionrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/protocol/commands/v2payloads.h>

#include <gtest/gtest.h>

#include <QtEndian>

#include <tests/support/logcapture.h>

namespace ZprCusConTests {

using ZprTest::runRequest;
using ErrCode = Lzk::DeviceError::ErrCode;
using Lzk::CusConCtlType;

// Controllers installed the way the host installs them, and type-14 control commands.
class ZprCusConTest : public ZprTest::ZprDeviceTest
{
protected:
    std::shared_ptr<Lzk::CusConDefinition>
    controller(const QByteArray &id,
               const QList<std::pair<CusConCtlType, Lzk::TIAddr>> &controls) const
    {
        auto definition = std::make_shared<Lzk::CusConDefinition>(
            QString::fromLatin1(id) + " shown", QColor(Qt::red), id);
        int n = 0;
        for (const auto &[type, address] : controls) {
            Lzk::CusConCtlDefinition control;
            control.name = "ctl" + std::to_string(n++);
            control.type = type;
            control.connections.push_back({ZprTest::zprUniqueId, address});
            definition->addControl(control);
        }
        return definition;
    }

    ZprTest::Ending install(const std::shared_ptr<Lzk::CusConDefinition> &definition)
    {
        auto *request = new Lzk::SubmitCusConDefinitionRequest(device.get(), definition);
        request->send();
        return runRequest(request);
    }

    static QByteArray
    controlCommand(const QByteArray &id, int position, CusConCtlType type, const QByteArray &value)
    {
        QByteArray payload(27, '\0');
        payload.replace(2, id.size(), id);
        payload[25] = char(position);
        payload[26] = char(type);
        return payload + value;
    }

    QByteArray gainValue(double gainDb, bool mute = false) const
    {
        Lzk::CusConGainValue gain;
        gain.gain = gainDb;
        gain.isMute = mute;
        return device->binaryConverter()->convertSingleValueToBinary(
            {CusConCtlType::Gain, QVariant::fromValue(gain), false});
    }

    QByteArray delayValue(int samples) const
    {
        return device->binaryConverter()->convertSingleValueToBinary(
            {CusConCtlType::Delay, samples, false});
    }

    std::optional<ErrCode> control(const QByteArray &payload)
    {
        return refusal(command(14, false, payload));
    }

    quint64 mask(int offset) const
    {
        const auto record
            = device->deviceDataExtension().readRecord(0, Lzk::ExtensionRecordType::ResourceState);
        return record ? qFromLittleEndian<quint64>(record->constData() + offset) : ~0ull;
    }

    static Lzk::tV2CusConDefinitionMsg infoOf(const QByteArray &id)
    {
        Lzk::tV2CusConDefinitionMsg msg;
        msg.info.setId(QString::fromLatin1(id));
        return msg;
    }

    double liveValue(const Lzk::TIAddr &address) const
    {
        return device->livePreset()->readValue(address).toDouble();
    }
};

TEST_F(ZprCusConTest, listOfADeviceWithoutControllersIsTheWordAlone)
{
    EXPECT_EQ(device->responseCusConList(), bytes({2, 0, 0, 0}));
    auto *request = new Lzk::RetrieveCusconListRequest(device.get());
    request->send();
    EXPECT_TRUE(runRequest(request).finished);
}

TEST_F(ZprCusConTest, installListReadAndRefuseASecondDefinitionOfTheSameName)
{
    const auto definition = controller("Stage",
                                       {{CusConCtlType::Gain, {"device", "output", 0}},
                                        {CusConCtlType::Mute, {"device", "input", 1}}});
    ASSERT_TRUE(install(definition).finished);
    ASSERT_EQ(device->cusCons().size(), 1u);
    const Lzk::CusConDefinition &held = device->cusCons().at("Stage").first;
    EXPECT_EQ(held.controls().size(), 2u);
    EXPECT_EQ(held.displayName(), "Stage shown");

    const QByteArray list = device->responseCusConList();
    ASSERT_EQ(list.size(), 4 + 64);
    EXPECT_EQ(list.mid(4 + 7, 5), QByteArray("Stage"));
    EXPECT_EQ(list.mid(4 + 32, 11), QByteArray("Stage shown"));

    auto *read = new Lzk::RetrieveCusConDefinitionRequest("Stage", device.get());
    read->send();
    EXPECT_TRUE(runRequest(read).finished);
    auto *values = new Lzk::RetrieveCusConValuesRequest("Stage", device.get());
    values->send();
    EXPECT_TRUE(runRequest(values).finished);

    {
        ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.zpr*=true"));
        const ZprTest::Ending again = install(definition);
        EXPECT_EQ(again.failure, Lzk::AbstractRequest::Rejected);
        EXPECT_EQ(again.error, ErrCode::UNKNOWN_RESOURCE);
        EXPECT_TRUE(log.contains("Unrecognised attempt to overwrite CusCon"));
    }

    auto *erase = new Lzk::SimpleCommandRequest(device.get(), [](const auto *factory) {
        return QList<Lzk::DeviceCommand>{factory->eraseCusConCmd("Stage")};
    });
    erase->send();
    EXPECT_TRUE(runRequest(erase).finished);
    EXPECT_TRUE(device->cusCons().empty());
    EXPECT_TRUE(install(definition).finished);

    auto *unknown = new Lzk::RetrieveCusConValuesRequest("Nobody", device.get());
    unknown->send();
    EXPECT_EQ(runRequest(unknown).error, ErrCode::UNKNOWN_RESOURCE);
}

TEST_F(ZprCusConTest, controlCommandsAreCheckedBeforeTheyChangeAValue)
{
    ASSERT_TRUE(install(controller("Three",
                                   {{CusConCtlType::Gain, {"device", "output", 0}},
                                    {CusConCtlType::Delay, {"device", "input", 0}},
                                    {CusConCtlType::Mute, {"device", "output", 1}}}))
                    .finished);
    struct Case
    {
        const char *what;
        QByteArray payload;
        ErrCode error;
        const char *warning;
    };
    const QList<Case> cases{
        {"short record",
         QByteArray(26, '\0'),
         ErrCode::BAD_REQUEST,
         "Received illegal cuscon cmd:"},
        {"unknown name",
         controlCommand("Four", 0, CusConCtlType::Gain, gainValue(1)),
         ErrCode::UNKNOWN_RESOURCE,
         "non-existing cusCon"},
        {"position 3 of three",
         controlCommand("Three", 3, CusConCtlType::Mute, bytes({1})),
         ErrCode::UNKNOWN_RESOURCE,
         "not existant in cusCon"},
        {"type mismatch",
         controlCommand("Three", 0, CusConCtlType::Mute, bytes({1})),
         ErrCode::UNKNOWN_RESOURCE,
         "ctlType mismatch in cusCon"},
        {"value missing",
         controlCommand("Three", 0, CusConCtlType::Gain, {}),
         ErrCode::UNKNOWN_RESOURCE,
         "FAIL: unknown ctlType"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZkTest::LogCapture log(QStringLiteral("zk.domain.simulated.zpr*=true"));
        EXPECT_EQ(control(c.payload), c.error);
        EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
    }
    const Lzk::CusConValues &values = device->cusCons().at("Three").second;
    EXPECT_DOUBLE_EQ(values.ctlValues.at(0).value.value<Lzk::CusConGainValue>().gain, 0.0);
}

TEST_F(ZprCusConTest, erasingFoldsGainAndDelayIntoTheLivePreset)
{
    const Lzk::TIAddr out0{"device", "output", 0};
    const Lzk::TIAddr in0{"device", "input", 0};
    const double gainBefore = liveValue({out0, "gain"});
    const int inDelayBefore = device->livePreset()->readValue({in0, "delay"}).toInt();
    ASSERT_TRUE(
        install(controller("Fold", {{CusConCtlType::Gain, out0}, {CusConCtlType::Delay, in0}}))
            .finished);
    ASSERT_FALSE(control(controlCommand("Fold", 0, CusConCtlType::Gain, gainValue(6.0))));
    ASSERT_FALSE(control(controlCommand("Fold", 1, CusConCtlType::Delay, delayValue(8))));
    // The controller acts on the running preset without changing it.
    EXPECT_DOUBLE_EQ(liveValue({out0, "gain"}), gainBefore);

    // Type 16 reads the values whether or not it carries REQ.
    const QByteArray values = answer(command(16, true, Lzk::recordBytes(infoOf("Fold")))).second;
    EXPECT_EQ(answer(command(16, false, Lzk::recordBytes(infoOf("Fold")))).second, values);
    EXPECT_EQ(
        device->binaryConverter()->buildCusConValuesFromBinaryPlusHeader(values)->ctlValues.size(),
        2);

    ASSERT_FALSE(refusal(command(15, false, Lzk::recordBytes(infoOf("Fold")))));
    EXPECT_DOUBLE_EQ(liveValue({out0, "gain"}), gainBefore + 6.0);
    EXPECT_EQ(device->livePreset()->readValue({in0, "delay"}).toInt(), inDelayBefore + 2);
    const auto stored = device->binaryConverter()->buildPresetFromBinary(
        device->responsePreset(Lzk::PresetInfoList::ActiveIndex));
    EXPECT_DOUBLE_EQ(stored->readValue({out0, "gain"}).toDouble(), gainBefore + 6.0);

    EXPECT_EQ(refusal(command(15, false, Lzk::recordBytes(infoOf("Fold")))),
              ErrCode::UNKNOWN_RESOURCE);
}

TEST_F(ZprCusConTest, negativeDelayTruncatesTowardZeroAndReachesPostFirDelayOfOutputs)
{
    const Lzk::TIAddr out0{"device", "output", 0};
    const Lzk::TIAddr in0{"device", "input", 0};
    const auto definition
        = controller("Late", {{CusConCtlType::Delay, out0}, {CusConCtlType::Delay, in0}});
    Lzk::CusConValues values = definition->buildZeroValues();
    values.ctlValues[0].value = -7;
    values.ctlValues[1].value = -7;
    auto target = device->getLivePresetClone();
    for (const Lzk::TIAddr &address : {Lzk::TIAddr{out0, "delay"},
                                       Lzk::TIAddr{out0, "post-fir-delay"},
                                       Lzk::TIAddr{in0, "delay"}})
        target->writeValue(address, 40, false);
    device->applyCusConToPreset(*definition, values, target.get());
    EXPECT_EQ(target->readValue({out0, "delay"}).toInt(), 39);
    EXPECT_EQ(target->readValue({out0, "post-fir-delay"}).toInt(), 39);
    EXPECT_EQ(target->readValue({in0, "delay"}).toInt(), 39);
}

TEST_F(ZprCusConTest, gainPushedOutOfRangeShowsInTheOverflowMaskAndIsRepairedOnErase)
{
    const Lzk::TIAddr in1{"device", "input", 1};
    ASSERT_TRUE(install(controller("Loud", {{CusConCtlType::Gain, in1}})).finished);
    EXPECT_EQ(mask(10), 0u);
    const double maxGain = device->livePreset()->deviceSpecRange({in1, "gain"}).second;

    ASSERT_FALSE(control(controlCommand("Loud", 0, CusConCtlType::Gain, gainValue(maxGain + 20))));
    EXPECT_EQ(mask(10), 0x02u);
    ASSERT_FALSE(control(controlCommand("Loud", 0, CusConCtlType::Gain, gainValue(0.0))));
    EXPECT_EQ(mask(10), 0u);

    ASSERT_FALSE(control(controlCommand("Loud", 0, CusConCtlType::Gain, gainValue(maxGain + 20))));
    ASSERT_FALSE(refusal(command(15, false, Lzk::recordBytes(infoOf("Loud")))));
    EXPECT_LE(liveValue({in1, "gain"}), maxGain);
    EXPECT_EQ(mask(10), 0u);
}

TEST_F(ZprCusConTest, bypassedControllerChangesNothing)
{
    const Lzk::TIAddr in0{"device", "input", 0};
    ASSERT_TRUE(install(controller("Off", {{CusConCtlType::Gain, in0}})).finished);
    const double maxGain = device->livePreset()->deviceSpecRange({in0, "gain"}).second;
    Lzk::CusConValues values = device->cusCons().at("Off").second;
    values.isBypass = true;
    Lzk::CusConGainValue gain;
    gain.gain = maxGain + 20;
    values.ctlValues[0].value = QVariant::fromValue(gain);
    auto patched = device->getLivePresetClone();
    device->applyCusConToPreset(device->cusCons().at("Off").first, values, patched.get());
    EXPECT_DOUBLE_EQ(patched->readValue({in0, "gain"}).toDouble(), liveValue({in0, "gain"}));
}

} // namespace ZprCusConTests
