#include "requestoutcome.h"
#include "testdevices.h"

#include <base/core/recordcodec.h>
#include <base/devices/infolistrequests.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetmappingrequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

#include <tests/base/presetlists/infolistblocks.h>
#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Reason = AbstractRequest::FailureReason;
using Index = PresetInfoList::Index;
using ZkTest::ScriptedMockDevice;
using ZkTest::waitForEnd;

// One short record per slot, named after the slot.
QByteArray shortRecords(const QList<quint8> &slotNumbers)
{
    PresetInfoList list;
    QList<PresetInfoList::UniversalPresetInfo> entries;
    for (const quint8 slot : slotNumbers) {
        PresetInfoList::UniversalPresetInfo info;
        info.idx = {slot, false, 0};
        info.name = QStringLiteral("P%1").arg(slot);
        entries.append(info);
    }
    list.addComponentInternal(entries, 0);
    return list.toBinary();
}

QByteArray fallbackRecord(quint8 slot, quint16 modelId, quint8 fallback)
{
    tFallbackMappingAssignment record;
    record.idx = slot;
    record.modelIds[0] = modelId;
    record.fallbackIdx = fallback;
    record.xmlChecksum = 0x01020304;
    return recordBytes(record);
}

// Answers every command with the payload as block data.
void answerWith(ScriptedMockDevice &device, const QByteArray &payload)
{
    device.setScript([&device, payload](const DeviceCommand &cmd) {
        auto answer = device.reply(cmd);
        answer.second = payload;
        return answer;
    });
}

struct ListCase
{
    const char *name;
    QByteArray payload;
    QString warning{}; // for failures: a line the log must hold
    QList<quint8> slotNumbers{};
    std::optional<quint8> libVersion{};
    int nFallbacks = 0;
    int headerValue = -1;
};

TEST(RetrievePresetListRequestTest, ParsesVersion2RepliesAndRefusesBrokenOnes)
{
    const QByteArray version82 = QByteArray::fromHex("08020100") + "skip";
    const std::vector<ListCase> cases{
        // 58 bytes of entries: two records, the last 6 bytes ignored
        {"plain head",
         QByteArray::fromHex("00000500") + shortRecords({1, 2}) + "tail..",
         {},
         {1, 2},
         {},
         0,
         5},
        {"component byte 255", QByteArray::fromHex("0000ff00") + shortRecords({4}), {}, {4}},
        {"version and fallback map",
         QByteArray::fromHex("68000200") + version82 + fallbackRecord(3, 0x0102, 9)
             + shortRecords({3}),
         {},
         {3},
         2,
         1,
         2},
        {"version without fallback map",
         QByteArray::fromHex("40000000") + version82,
         {},
         {},
         2,
         0,
         0},
        {"too short",
         QByteArray::fromHex("000000"),
         "PresetListRequest block data size too small 3"},
        {"0x28 without version info",
         QByteArray::fromHex("28000000"),
         "PresetListRequest: Received an unsupported combination of CRT flags 0b101000"},
        {"0x48 without 0x20",
         QByteArray::fromHex("48000000") + version82,
         "unsupported combination of CRT flags"},
        {"unknown flag bit", QByteArray::fromHex("01000000"), "Received unsupported CRT flags"},
        {"version info missing",
         QByteArray::fromHex("40000000") + "ab",
         "PresetListRequest: missing announced version info 2"},
        {"version info size 3",
         QByteArray::fromHex("4000000003020000"),
         "PresetListRequest: unexexpected version info byteSize 3"},
        {"version info cut",
         QByteArray::fromHex("400000000a020000") + "abc",
         "PresetListRequest: missing anounced version info byteSize 10 , remaining = 3"},
        {"fallback map cut",
         QByteArray::fromHex("68000000") + QByteArray::fromHex("04020200") + fallbackRecord(3, 1, 9)
             + "short",
         "Cannot parse device response to"},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
        ScriptedMockDevice device;
        answerWith(device, c.payload);
        PresetInfoList list;
        QList<PresetFallbackMapEntry> fallbacks;
        std::optional<quint8> version;
        auto *request = new RetrievePresetListRequest(&device);
        request->send();
        const auto out = waitForEnd(request, [&](RetrievePresetListRequest *r) {
            list = r->presetInfoList();
            fallbacks = r->fallbackMap();
            version = r->presetLibVersion();
        });
        ASSERT_EQ(device.executed().size(), 1);
        EXPECT_EQ(device.executed().first().header->msgType(), int(V2MsgType::PresetList));
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(out.failure, Reason::ErrorProcessing);
            EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
            continue;
        }
        ASSERT_TRUE(out.finished);
        ASSERT_EQ(list.componentCount(), 1);
        QList<quint8> slotNumbers;
        for (const auto &info : list.data()) {
            slotNumbers.append(info.idx.idx);
            EXPECT_EQ(info.name, QStringLiteral("P%1").arg(info.idx.idx));
        }
        EXPECT_EQ(slotNumbers, c.slotNumbers);
        EXPECT_EQ(list.headerValue(), c.headerValue);
        EXPECT_EQ(version, c.libVersion);
        ASSERT_EQ(fallbacks.size(), c.nFallbacks);
        if (c.nFallbacks == 1) {
            EXPECT_EQ(fallbacks.first().presetIdx, (Index{3, false, 0}));
            EXPECT_EQ(fallbacks.first().modelIds, QList<quint16>{0x0102});
            EXPECT_EQ(fallbacks.first().fallbackIdx, (Index{9, false, 0}));
        }
    }
}

// Every cut of a full reply ends the request once, without reading past the payload.
TEST(RetrievePresetListRequestTest, EveryTruncationOfAFullReplyEndsOnce)
{
    const QByteArray full = QByteArray::fromHex("68000200") + QByteArray::fromHex("06020200") + "xy"
                            + fallbackRecord(1, 7, 2) + fallbackRecord(3, 8, 4)
                            + shortRecords({1, 3});
    constexpr qsizetype beforeRecords = 4 + 6 + 2 * 24;
    ScriptedMockDevice device;
    for (qsizetype length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        ZkTest::LogCapture log;
        answerWith(device, full.left(length));
        auto *request = new RetrievePresetListRequest(&device);
        request->send();
        int nEntries = -1;
        const auto out = waitForEnd(
            request, [&](auto *r) { nEntries = int(r->presetInfoList().data().size()); });
        QCoreApplication::processEvents();
        EXPECT_EQ(out.endings, 1);
        if (out.finished) { // the records part may be cut anywhere
            EXPECT_EQ(nEntries, (length - beforeRecords) / 26);
        } else {
            EXPECT_EQ(out.failure, Reason::ErrorProcessing);
        }
        EXPECT_EQ(out.finished, length >= beforeRecords);
    }
}

TEST(RetrievePresetListRequestTest, LongRecordsAndVersion1Replies)
{
    ScriptedMockDevice device;
    tPresetInfo2 record;
    record.flags = 0x03;
    record.bank = 1;
    record.idx = 7;
    record.dataSize = 4096;
    answerWith(device, QByteArray::fromHex("10000100") + recordBytes(record));
    PresetInfoList list;
    auto *request = new RetrievePresetListRequest(&device);
    request->send();
    ASSERT_TRUE(waitForEnd(request, [&](auto *r) { list = r->presetInfoList(); }).finished);
    ASSERT_EQ(list.data().size(), 1);
    EXPECT_EQ(list.data().first().idx, (Index{7, true, 1}));
    EXPECT_EQ(list.data().first().compatState, PresetInfoList::Compatible);
    EXPECT_EQ(list.data().first().dataSize, 4096);

    // Version 1: no head, records only, and -2 as the component value.
    device.setScript([](const DeviceCommand &) -> std::pair<AbstractHeaderPtr, QByteArray> {
        tDevParHeader head(V1Param::RecallPreset, true, false);
        head.status |= 0x4000;
        return {std::make_shared<V1CommandHeader>(head, 0), shortRecords({5, 6}) + "x"};
    });
    request = new RetrievePresetListRequest(&device);
    request->send();
    ASSERT_TRUE(waitForEnd(request, [&](auto *r) { list = r->presetInfoList(); }).finished);
    EXPECT_EQ(list.sizeOnComponent(0), 2);
    EXPECT_EQ(list.headerValue(), -2);
}

// Each component answers with its own head and list.
class PerComponentResponder final : public FakeDevice::AbstractResponder
{
public:
    FakeDevice::Reply reply(const FakeDevice::ReceivedCommand &command) override
    {
        received.append(command);
        const QByteArray head = command.componentId == 0 ? QByteArray::fromHex("00000500")
                                                         : QByteArray::fromHex("00000300");
        FakeDevice::Reply r;
        r.blockData = head + shortRecords({quint8(10 + command.componentId), 20});
        return r;
    }
    QList<FakeDevice::ReceivedCommand> received;
};

class PresetListOverWire : public ::testing::TestWithParam<ZkTest::WireLinkKind>
{};

TEST_P(PresetListOverWire, TwoComponentsGiveTwoListsAndTheSmallerValue)
{
    constexpr quint32 uid = 0x5150;
    const auto link = GetParam().make(uid);
    PerComponentResponder responder;
    link->engine().setResponder(&responder);
    ZkTest::WireDevice device(link->communicator(), link->peer(), uid, 2);
    PresetInfoList list;
    auto *request = new RetrievePresetListRequest(&device);
    request->send();
    const auto out = waitForEnd(request, [&](auto *r) { list = r->presetInfoList(); });
    link->drain();
    link->engine().setResponder(nullptr);
    ASSERT_TRUE(out.finished);
    ASSERT_EQ(list.componentCount(), 2);
    EXPECT_EQ(list.headerValue(), 3);
    // Replies may come in either order; each component keeps its own list.
    QSet<quint8> firstSlots{list.presetIdxOnComponent(0, 0).idx,
                            list.presetIdxOnComponent(0, 1).idx};
    EXPECT_EQ(firstSlots, (QSet<quint8>{10, 11}));
    EXPECT_EQ(list.presetIdxOnComponent(1, 0), (Index{20, false, 0}));
    ASSERT_EQ(responder.received.size(), 2);
    for (const auto &cmd : responder.received) {
        EXPECT_EQ(cmd.msgType, int(V2MsgType::PresetList));
        EXPECT_TRUE(cmd.isRequest);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports,
                         PresetListOverWire,
                         ::testing::ValuesIn(ZkTest::wireLinkKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RetrievePresetMappingRequestTest, ReadsSixByteAssignmentsAfterTheHead)
{
    struct Case
    {
        const char *name;
        QByteArray payload;
        bool ok;
        int nAssignments;
    };
    // 4 + 13 bytes: two assignments, the last byte ignored
    const QByteArray two = QByteArray::fromHex("00000000"
                                               "0501ddccbbaa"
                                               "0600efbeadde"
                                               "ff");
    const Case cases[] = {
        {"two and a byte", two, true, 2},
        {"head only", QByteArray::fromHex("00000000"), true, 0},
        {"flag bit set", QByteArray::fromHex("01000000") + two.mid(4), false, 0},
        {"three bytes", QByteArray::fromHex("000000"), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMockDevice device;
        answerWith(device, c.payload);
        QList<tPresetMappingEncoderAssignment> assignments;
        auto *request = new RetrievePresetMappingRequest(&device);
        request->send();
        const auto out = waitForEnd(request, [&](auto *r) { assignments = r->assignments(); });
        if (!c.ok) {
            EXPECT_EQ(out.failure, Reason::ErrorProcessing);
            continue;
        }
        ASSERT_TRUE(out.finished);
        ASSERT_EQ(assignments.size(), c.nAssignments);
        if (c.nAssignments == 2) {
            EXPECT_EQ(assignments.at(0), (tPresetMappingEncoderAssignment{5, 1, 0xAABBCCDD}));
            EXPECT_EQ(assignments.at(1), (tPresetMappingEncoderAssignment{6, 0, 0xDEADBEEF}));
        }
    }
}

QByteArray brandEntry(const QByteArray &id, const QByteArray &name)
{
    return ZkTest::textField(id, 10) + ZkTest::textField(name, 32);
}

TEST(RetrieveXoverPresetInfoListRequestTest, ReadsTheBrandMapInFrontOfTheList)
{
    ZkTest::XoverEntry entry;
    entry.idx = 12;
    entry.categories = {2};
    const QByteArray list = ZkTest::xoverBytes(entry);
    const QByteArray tenChars("abcdefghij");
    const QByteArray name32(32, 'N');
    struct Case
    {
        const char *name;
        QByteArray payload;
        QString warning{}; // failures only
        BrandMap brands{};
        int nPresets = 0;
    };
    const std::vector<Case> cases{
        {"empty brand map", QByteArray::fromHex("600000000100") + list, {}, {}, 1},
        {"no brand map with 0x20 alone", QByteArray::fromHex("20000000") + list, {}, {}, 1},
        {"later brand wins",
         QByteArray::fromHex("600000000102") + brandEntry("acme", "Old") + brandEntry("acme", "New")
             + list,
         {},
         {{ZsdId::IdType(QStringLiteral("acme")), QStringLiteral("New")}},
         1},
        {"full fields",
         QByteArray::fromHex("600000000101") + tenChars + name32,
         {},
         {{ZsdId::IdType(QString::fromLatin1(tenChars)), QString::fromLatin1(name32)}},
         0},
        {"tag 2",
         QByteArray::fromHex("600000000201") + brandEntry("a", "b"),
         "Invalid brand map header tag: 2"},
        {"brand entry cut",
         QByteArray::fromHex("600000000101") + QByteArray(20, 'x'),
         "Cannot parse device response to"},
        {"brand head cut", QByteArray::fromHex("6000000001"), "Cannot parse device response to"},
        {"flag not allowed", QByteArray::fromHex("10000000"), "Received unsupported CRT flags"},
        {"broken list",
         QByteArray::fromHex("40000000") + list.chopped(2),
         "Receviced broken XoverPresetInfoList from \"Mock\""},
        {"three bytes", QByteArray::fromHex("600000"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
        ScriptedMockDevice device;
        answerWith(device, c.payload);
        XoverPresetInfoList got;
        BrandMap brands;
        auto *request = new RetrieveXoverPresetInfoListRequest(&device);
        request->send();
        const auto out = waitForEnd(request, [&](auto *r) {
            got = r->presetInfoList();
            brands = r->brandMap();
        });
        const bool shouldFail = !c.warning.isEmpty() || c.payload.size() <= 3;
        if (shouldFail) {
            EXPECT_EQ(out.failure, Reason::ErrorProcessing);
            EXPECT_TRUE(c.warning.isEmpty() || log.contains(c.warning))
                << log.lines().join(u'\n').toStdString();
            continue;
        }
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(brands, c.brands);
        EXPECT_EQ(got.nPresets(), c.nPresets);
        if (c.nPresets) {
            EXPECT_EQ(got.usedPresetIdxs(), (QSet<Index>{{12, false, 0}}));
        }
    }
}

TEST(RetrievePowerAmpPresetInfoListRequestTest, ReadsTheListAfterAFlaglessHead)
{
    ZkTest::AmpEntry amp;
    amp.idx = 3;
    amp.bank = 1;
    const QByteArray list = ZkTest::ampBytes(amp);
    struct Case
    {
        const char *name;
        QByteArray payload;
        QString warning;
    };
    const Case cases[] = {
        {"good", QByteArray(4, '\0') + list, {}},
        {"flag 0x40", QByteArray::fromHex("40000000") + list, "Received unsupported CRT flags"},
        {"a mode claimed but not sent",
         QByteArray(4, '\0') + list.left(2) + '\x01' + list.mid(3),
         "Received broken PowerAmpPresetInfoList from"},
        {"three bytes", QByteArray(3, '\0'), "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log(QStringLiteral("zk.base.device.debug=true"));
        ScriptedMockDevice device;
        answerWith(device, c.payload);
        PowerAmpPresetInfoList got;
        auto *request = new RetrievePowerAmpPresetInfoListRequest(&device);
        request->send();
        const auto out = waitForEnd(request, [&](auto *r) { got = r->presetInfoList(); });
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(out.failure, Reason::ErrorProcessing);
            if (c.warning != QStringLiteral("(none)")) {
                EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
            }
            continue;
        }
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(got.usedPresetIdxs(), (QSet<Index>{{3, false, 1}}));
    }
}

} // namespace
