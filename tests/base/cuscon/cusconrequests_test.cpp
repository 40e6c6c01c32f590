#include "cusconfixture.h"
#include "cuscontestdevice.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/cuscon/cusconrecords.h>
#include <base/core/recordcodec.h>
#include <base/cuscon/definition/cuscondefinition.h>
#include <base/cuscon/requests/retrievecuscondefinitionrequest.h>
#include <base/cuscon/requests/retrievecusconlistrequest.h>
#include <base/cuscon/requests/retrievecusconvaluesrequest.h>
#include <base/cuscon/requests/submitcuscondefinitionrequest.h>
#include <base/cuscon/requests/submitcusconvaluerequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/responseheader.h>

#include <gtest/gtest.h>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using ZkTest::CusConTestDevice;
using ZkTest::runRequest;
using Reason = AbstractRequest::FailureReason;

using ZkTest::devA;
using ZkTest::devB;

tCusConInfoWithName listEntry(const char *id, const char *name, quint8 nDevices = 1)
{
    tCusConInfoWithName entry;
    entry.info.nDevicesInvolved = nDevices;
    entry.info.setId(QString::fromLatin1(id));
    entry.info.trailerSize = 36;
    entry.name = textField<tCusConInfoWithName::nameSize>(name);
    return entry;
}

QByteArray listReply(quint8 flags, const QList<tCusConInfoWithName> &entries)
{
    QByteArray payload(4, '\0');
    payload[0] = char(flags);
    for (const tCusConInfoWithName &entry : entries)
        payload.append(recordBytes(entry));
    return payload;
}

CusConTestDevice::Reply v1Reply()
{
    tHeaderResponse record;
    record.status = 0x4000; // done, no error
    return {std::make_shared<ResponseHeader>(record), {}};
}

class CusConRequests : public ZkTest::CusConTest
{
protected:
    // Answers every command with the payload given.
    static void answerWith(CusConTestDevice &device, const QByteArray &payload)
    {
        device.setScript([&device, payload](const DeviceCommand &cmd) {
            return std::optional(device.reply(cmd, payload));
        });
    }

    // A gain on both devices, a three-band EQ on B, a mute on A.
    static std::shared_ptr<CusConDefinition> stage()
    {
        auto definition
            = std::make_shared<CusConDefinition>(QStringLiteral("Stage"), QColor(Qt::cyan), "");
        definition->addControl({"Main",
                                CusConCtlType::Gain,
                                {{devA, TIAddr{"device", "output", 2, "gain"}},
                                 {devB, TIAddr{"device", "input", 0, "gain"}}},
                                {}});
        definition->addControl({"Tone",
                                CusConCtlType::EqParametric,
                                {{devB, TIAddr{"device", "output", 1, "eq", 0}}},
                                eqOf(3)});
        definition->addControl(
            {"Quiet", CusConCtlType::Mute, {{devA, TIAddr{"device", "output", 0, "mute"}}}, {}});
        return definition;
    }

    CusConTestDevice a{devA, s_converter};
    CusConTestDevice b{devB, s_converter};
};

TEST_F(CusConRequests, listRepliesAreParsedOrRefused)
{
    const tCusConInfoWithName one = listEntry("one", "First");
    const struct Case
    {
        const char *name;
        QByteArray payload;
        std::optional<Reason> failure;
        qsizetype nRecords;
    } cases[] = {
        {"flags only", listReply(0, {}), std::nullopt, 0},
        {"record and a short remainder",
         listReply(0, {one}) + QByteArray(10, 'z'),
         std::nullopt,
         1},
        {"bit 1 set", listReply(0x02, {one, listEntry("two", "Second")}), std::nullopt, 2},
        {"bit 2 set", listReply(0x04, {one}), Reason::ErrorProcessing, 0},
        {"three bytes", QByteArray(3, '\0'), Reason::ErrorProcessing, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(a, c.payload);
        RetrieveCusconListRequest::Result result;
        const auto end = runRequest(new RetrieveCusconListRequest(&a),
                                    [&](const auto &r) { result = r.result(); });
        EXPECT_EQ(end.failure, c.failure);
        if (c.failure)
            continue;
        ASSERT_EQ(result.lists.size(), 1);
        ASSERT_EQ(result.lists.first().size(), c.nRecords);
        if (c.nRecords > 0) {
            EXPECT_EQ(result.lists.first().first(), one);
        }
    }
}

TEST_F(CusConRequests, unexpectedHeaderVersionFails)
{
    a.setScript([](const DeviceCommand &) { return std::optional(v1Reply()); });
    ZkTest::LogCapture log;
    EXPECT_EQ(runRequest(new RetrieveCusconListRequest(&a)).failure, Reason::ErrorProcessing);
    EXPECT_EQ(runRequest(new RetrieveCusConDefinitionRequest("x", &a)).failure,
              Reason::ErrorProcessing);
    EXPECT_TRUE(log.contains(QStringLiteral("RetrieveCusconList got unexpected header version")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("RetrieveControllerDefinition got unexpected header version")));
}

TEST_F(CusConRequests, everyComponentListsAndTheListsAreCompared)
{
    CusConTestDevice twoComponents(devA, s_converter, 2);
    const tCusConInfoWithName first = listEntry("one", "Name on 0");
    tCusConInfoWithName renamed = first;
    renamed.name = textField<tCusConInfoWithName::nameSize>("Name on 1");
    tCusConInfoWithName otherId = first;
    otherId.info.id[2] = 'X';

    for (const auto &[second, consistent] : {std::pair{renamed, true}, std::pair{otherId, false}}) {
        twoComponents.setScript([&, second = second](const DeviceCommand &cmd) {
            const bool zero = cmd.header->componentId() == 0;
            return std::optional(twoComponents.reply(cmd, listReply(0, {zero ? first : second})));
        });
        RetrieveCusconListRequest::Result result;
        const auto end = runRequest(new RetrieveCusconListRequest(&twoComponents),
                                    [&](const auto &r) { result = r.result(); });
        ASSERT_FALSE(end.failure);
        ASSERT_EQ(result.lists.size(), 2);
        EXPECT_EQ(result.isConsistent(), consistent);
    }

    RetrieveCusconListRequest::Result result;
    EXPECT_TRUE(result.isConsistent());
    result.lists = {{first}, {}};
    EXPECT_FALSE(result.isConsistent());
}

TEST_F(CusConRequests, valuesThatDoNotConvertFailTheRead)
{
    answerWith(a, QByteArray::fromHex("0500ff"));
    ZkTest::LogCapture log;
    EXPECT_EQ(runRequest(new RetrieveCusConValuesRequest("one", &a)).failure,
              Reason::ErrorProcessing);
    EXPECT_TRUE(log.contains(QStringLiteral("CusConTransfer block data invalid, size=3")));
}

TEST_F(CusConRequests, refusalsAndMissingConverterFail)
{
    // The device knows no such controller.
    EXPECT_EQ(runRequest(new RetrieveCusConDefinitionRequest("none", &a)).failure,
              Reason::Rejected);
    EXPECT_EQ(runRequest(new SubmitCusConValueRequest(&a, stage()->infoStruct(), {})).failure,
              Reason::Rejected);

    CusConTestDevice bare(0xBA4E, nullptr);
    ZkTest::LogCapture log;
    EXPECT_EQ(runRequest(new SubmitCusConDefinitionRequest(&bare, stage())).failure,
              Reason::ErrorProcessing);
    EXPECT_TRUE(bare.executed().isEmpty());
}

TEST_F(CusConRequests, definitionAndValuesRoundTripThroughTwoDevices)
{
    const std::shared_ptr<const CusConDefinition> original = stage();
    for (CusConTestDevice *device : {&a, &b})
        ASSERT_FALSE(runRequest(new SubmitCusConDefinitionRequest(device, original)).failure);
    EXPECT_EQ(stage()->controls().front().nConnectionsTo(a, TIAddr{"device", "output", 2, "gain"}),
              1);

    // As the custom-controller model would: list, then merge each device's part.
    RetrieveCusconListRequest::Result listed;
    ASSERT_FALSE(runRequest(new RetrieveCusconListRequest(&b), [&](const auto &r) {
                     listed = r.result();
                 }).failure);
    ASSERT_EQ(listed.lists.size(), 1);
    ASSERT_EQ(listed.lists.first().size(), 1);
    CusConDefinition readBack(listed.lists.first().first());
    EXPECT_EQ(readBack.id(), original->id());
    EXPECT_EQ(readBack.displayName(), QStringLiteral("Stage"));
    EXPECT_EQ(readBack.nDevicesInvolved(), 2);
    for (CusConTestDevice *device : {&a, &b}) {
        QByteArray data;
        ASSERT_FALSE(runRequest(new RetrieveCusConDefinitionRequest(original->id(), device),
                                [&](const auto &r) { data = r.definitionData(); })
                         .failure);
        readBack.readBackFromDevice(device->uniqueId(), data, *s_converter);
    }
    EXPECT_TRUE(readBack.isConsistent());
    EXPECT_EQ(int(readBack.dataSources().size()), readBack.nDevicesInvolved());
    EXPECT_EQ(readBack.displayColour(), QColor(Qt::cyan));
    for (const quint32 id : {devA, devB}) {
        EXPECT_EQ(readBack.dataForDevice(id, *s_converter),
                  original->dataForDevice(id, *s_converter));
    }

    // Values: written with the identity the list gave, read back unchanged.
    CusConValues values = readBack.buildZeroValues();
    values.isBypass = true;
    values.ctlValues[0].value = QVariant::fromValue(CusConGainValue{true, -6.0});
    values.ctlValues[2].value = QVariant::fromValue(CusConMuteValue::Muted);
    ASSERT_FALSE(
        runRequest(new SubmitCusConValueRequest(&a, listed.lists.first().first().info, values))
            .failure);
    const auto kept = a.stored(original->id());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->valuesInfo.trailerSize, 0);
    EXPECT_EQ(kept->valuesInfo.id, original->infoStruct().id);

    CusConValues got;
    ASSERT_FALSE(
        runRequest(new RetrieveCusConValuesRequest(original->id(), &a), [&](const auto &r) {
            got = r.values();
        }).failure);
    EXPECT_TRUE(got.isBypass);
    EXPECT_TRUE(readBack.isConsistentWith(got));
    EXPECT_TRUE(findConflicts(values, got).isEmpty());
}

} // namespace
