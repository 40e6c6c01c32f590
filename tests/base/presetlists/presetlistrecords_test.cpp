#include "infolistblocks.h"

#include <base/binary/binaryerrors.h>
#include <base/core/recordcodec.h>
#include <base/presetlists/poweramppresetinfolist.h>
#include <base/presetlists/presetinfolist.h>
#include <base/presetlists/presetlisterrors.h>
#include <base/presetlists/presetmaprecords.h>
#include <base/presetlists/xoverpresetinfolist.h>

#include <gtest/gtest.h>

#include <QSet>

#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Index = PresetInfoList::Index;
using ZkTest::AmpEntry;
using ZkTest::AmpMode;
using ZkTest::XoverEntry;

tPresetInfo shortRecord(quint8 idx, quint8 flags, quint8 base, const QByteArray &name)
{
    return *readRecord<tPresetInfo>(QByteArray(1, char(idx)) + char(flags) + char(base)
                                    + ZkTest::textField(name, 23));
}

tPresetInfo2 longRecord(const QByteArray &head, const QByteArray &name)
{
    return *readRecord<tPresetInfo2>(head + ZkTest::textField(name, 23));
}

XoverEntry xover(quint8 idx, const QList<quint8> &categories, quint8 bank = 0)
{
    XoverEntry e;
    e.idx = idx;
    e.bank = bank;
    e.categories = categories;
    return e;
}

AmpMode mode(const QByteArray &id, const QList<QByteArray> &tags)
{
    AmpMode m;
    m.id = id;
    m.tags = tags;
    return m;
}

AmpEntry ampEntry(quint8 idx, const QList<AmpMode> &modes)
{
    AmpEntry e;
    e.idx = idx;
    e.modes = modes;
    return e;
}

ZsdId::IdType id(const char *text)
{
    return ZsdId::IdType(QString::fromLatin1(text));
}

} // namespace

TEST(PresetInfoListRecords, ShortRecordsReadUserFlagBaseAndName)
{
    const QByteArray full23("ABCDEFGHIJKLMNOPQRSTUVW");
    const tPresetInfo records[] = {
        shortRecord(4, 0xFE, 2, "Flat"), // only bit 0 counts: a factory preset
        shortRecord(7, 0x01, 9, full23), // no terminator: all 23 bytes
    };
    PresetInfoList list;
    list.addComponent(records, 2, 5, false);
    ASSERT_EQ(list.data().size(), 2);
    EXPECT_EQ(list.data().at(0).idx, (Index{4, false, 0}));
    EXPECT_EQ(list.data().at(0).baseIdx, (Index{2, false, 0}));
    EXPECT_EQ(list.data().at(0).name, QStringLiteral("Flat"));
    EXPECT_EQ(list.data().at(0).dataSize, -1);
    EXPECT_EQ(list.data().at(1).idx, (Index{7, true, 0}));
    EXPECT_EQ(list.data().at(1).name, QString::fromLatin1(full23));

    // Device types without meaningful flag bytes: only slot and name count.
    list.addComponent(records + 1, 1, 5, true);
    EXPECT_EQ(list.presetIdxOnComponent(0, 1), (Index{7, false, 0}));
    EXPECT_EQ(list.sizeOnComponent(1), 1);
    PresetInfoList ignored;
    ignored.addComponent(records + 1, 1, 5, true);
    EXPECT_EQ(ignored.data().at(0).baseIdx, (Index{0, false, 0}));
}

TEST(PresetInfoListRecords, LongRecordsReadBanksSizeAndCompatibility)
{
    struct Case
    {
        quint8 flags;
        PresetInfoList::CompatibilityState state;
        bool up;
    };
    const Case cases[] = {
        {0x00, PresetInfoList::NotReported, false},
        {0x03, PresetInfoList::Compatible, true},
        {0x06, PresetInfoList::Incompatible, false}, // incompatible wins
        {0xF4, PresetInfoList::Incompatible, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.flags));
        // flags, bank 2, slot 9, base bank 1, base slot 3, size 0x01020304
        const tPresetInfo2 record = longRecord(
            QByteArray(1, char(c.flags)) + QByteArray::fromHex("0209010304030201"), "Long");
        PresetInfoList list;
        list.addComponent2(&record, 1, -1);
        ASSERT_EQ(list.data().size(), 1);
        const auto &info = list.data().first();
        EXPECT_EQ(info.idx, (Index{9, c.up, 2}));
        EXPECT_EQ(info.baseIdx, (Index{3, false, 1}));
        EXPECT_EQ(info.compatState, c.state);
        EXPECT_EQ(info.dataSize, 0x01020304);
        EXPECT_EQ(info.name, QStringLiteral("Long"));
    }
}

TEST(PresetInfoListRecords, HeaderValueKeepsTheSmallestUntilANegativeOneArrives)
{
    struct Case
    {
        std::vector<int> values;
        int expected;
    };
    const Case cases[] = {{{5, -1, 3}, 3}, {{5, 3, -1}, -1}, {{-2}, -2}, {{}, -1}};
    for (const Case &c : cases) {
        PresetInfoList list;
        for (const int v : c.values)
            list.addComponent(nullptr, 0, v, false); // count 0: an empty component
        EXPECT_EQ(list.headerValue(), c.expected);
        EXPECT_EQ(list.componentCount(), int(c.values.size()));
    }
}

TEST(PresetInfoListRecords, WritersRoundTripAndShortFormDropsBanks)
{
    PresetInfoList list;
    PresetInfoList::UniversalPresetInfo bank0;
    bank0.idx = {3, true, 0};
    bank0.baseIdx = {1, false, 0};
    bank0.name = QStringLiteral("A name of thirty characters..."); // cut to 23
    bank0.compatState = PresetInfoList::Compatible;
    bank0.dataSize = 777;
    PresetInfoList::UniversalPresetInfo bank1 = bank0;
    bank1.idx = {4, false, 1};
    bank1.compatState = PresetInfoList::Incompatible;
    list.addComponentInternal({bank0, bank1}, 0);

    const QByteArray longForm = list.toBinary2();
    ASSERT_EQ(longForm.size(), 2 * tPresetInfo2::byteSize);
    PresetInfoList back;
    const tPresetInfo2 records[]
        = {*readRecord<tPresetInfo2>(longForm, 0), *readRecord<tPresetInfo2>(longForm, 32)};
    back.addComponent2(records, 1, 0);
    back.addComponent2(records + 1, 1, 0);
    bank0.name.truncate(23);
    bank1.name.truncate(23);
    EXPECT_EQ(back.data().first(), bank0);
    EXPECT_EQ(back.presetIdxOnComponent(0, 1), bank1.idx);

    const QByteArray shortForm = list.toBinary();
    ASSERT_EQ(shortForm.size(), tPresetInfo::byteSize); // bank 1 cannot be written
    const tPresetInfo record = *readRecord<tPresetInfo>(shortForm);
    EXPECT_EQ(record.idx, 3);
    EXPECT_EQ(record.flags, 1);
    EXPECT_EQ(PresetInfoList::UniversalPresetInfo::fromTPresetInfo(record).name, bank0.name);
}

TEST(PresetMapRecords, FallbackEntryStopsModelIdsAtTheFirstZero)
{
    // regular {5, bank 1}; model ids 0x0102, 0x0304, 0, 0x0506 (after the end); fallback
    // {7, bank 2}; checksum 0xAABBCCDD
    const QByteArray bytes = QByteArray::fromHex("0501"
                                                 "0201"
                                                 "0403"
                                                 "0000"
                                                 "0605"
                                                 "0000"
                                                 "0000"
                                                 "0000"
                                                 "0000"
                                                 "0702"
                                                 "ddccbbaa");
    const PresetFallbackMapEntry entry(*readRecord<tFallbackMappingAssignment>(bytes));
    EXPECT_EQ(entry.presetIdx, (Index{5, false, 1}));
    EXPECT_EQ(entry.modelIds, (QList<quint16>{0x0102, 0x0304}));
    EXPECT_EQ(entry.fallbackIdx, (Index{7, false, 2}));
    EXPECT_EQ(entry.xmlChecksum, 0xAABBCCDDu);

    tFallbackMappingAssignment all8;
    all8.modelIds.fill(9);
    EXPECT_EQ(PresetFallbackMapEntry(all8).modelIds.size(), 8);
}

TEST(PresetMapRecords, EncoderAssignmentsFillGroupsOfFifteenPerDeviceSpec)
{
    QList<tPresetMappingEncoderAssignment> records;
    for (int n = 0; n < 227; ++n)
        records.append({quint8(n % 255), quint8(n / 255), quint32(1000 + n)});
    const QList<DevicePresetMapEntry> entries = DevicePresetMapEntry::fromAssignments(records);
    ASSERT_EQ(entries.size(), records.size());
    struct Case
    {
        int n;
        quint8 group, position, spec;
    };
    for (const Case c : {Case{0, 0, 0, 1},
                         Case{14, 0, 14, 1},
                         Case{16, 1, 1, 1},
                         Case{224, 14, 14, 1},
                         Case{226, 0, 1, 2}}) {
        SCOPED_TRACE(c.n);
        const DevicePresetMapEntry &e = entries.at(c.n);
        EXPECT_EQ(e.encoderIdx, (QPair<quint8, quint8>{c.group, c.position}));
        EXPECT_EQ(e.deviceSpecId, c.spec);
        EXPECT_EQ(e.presetIdx, (Index{quint8(c.n), false, 0}));
        EXPECT_EQ(e.xmlChecksum, quint32(1000 + c.n));
    }
}

TEST(PresetMapRecords, PlainAssignmentsAllSitAtTheFirstPositionWithoutEncoderValue)
{
    const QList<tPresetMappingEncoderAssignment> records{{3, 1, 77}, {9, 0, 88}};
    const QList<DevicePresetMapEntry> entries
        = DevicePresetMapEntry::fromPlainAssignments(records);
    ASSERT_EQ(entries.size(), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(entries.at(n).encoderIdx, (QPair<quint8, quint8>{0, 0}));
        EXPECT_EQ(entries.at(n).deviceSpecId, 0);
        EXPECT_EQ(entries.at(n).presetIdx, (Index{records.at(n).idx, false, records.at(n).bank}));
        EXPECT_EQ(entries.at(n).xmlChecksum, records.at(n).xmlChecksum);
    }
}

TEST(XoverPresetInfoListTest, ReadsEntriesChannelsAndBrands)
{
    const BrandMap brands{{id("acme"), QStringLiteral("Acme Audio")}};
    const XoverEntry a = xover(4, {3, 0x1F}, 1);
    XoverEntry b = xover(5, {});
    b.componentId = "spk2";
    b.presetId = "p9";
    XoverEntry other = xover(6, {1});
    other.productLineId = "nobrand";
    const QByteArray block = xoverBytes(a) + xoverBytes(b) + xoverBytes(other) + "trail";

    const XoverPresetInfoList list(block, brands);
    EXPECT_EQ(list.nPresets(), 3);
    EXPECT_EQ(list.nProductLines(), 2);
    const auto &info = list.info({id("acme.pl"), id("spk1"), id("p1")});
    EXPECT_EQ(info.categories, (QList<qint32>{3, 0x1F}));
    EXPECT_EQ(info.brandName, QStringLiteral("Acme Audio"));
    EXPECT_EQ(info.presetName, QStringLiteral("Preset"));
    EXPECT_EQ(info.samplerate, 1);
    EXPECT_EQ(list.info({id("nobrand"), id("spk1"), id("p1")}).brandName, QString());
    EXPECT_EQ(list.usedPresetIdxs(), (QSet<Index>{{4, false, 1}, {5, false, 0}, {6, false, 0}}));
    EXPECT_EQ(list.toString(), QStringLiteral("XoverPresetInfoList(nPresets=3,nProductLines=2)"));

    EXPECT_EQ(XoverPresetInfoList(block.left(151), brands).nPresets(), 0);
}

TEST(XoverPresetInfoListTest, BrokenBlocksThrowAndDuplicatesKeepTheFirst)
{
    const XoverEntry claimsTwo = xover(0, {1, 2});
    const QByteArray cut = xoverBytes(claimsTwo).chopped(5);
    EXPECT_EQ(ZkTest::messageOf<PresetListParseFailed>([&] { XoverPresetInfoList(cut, {}); }),
              QStringLiteral("Failed to parse preset list: 2 channels claimed, 3 bytes left"));

    XoverEntry unterminated = xover(0, {});
    unterminated.presetId = "sixteen-chars-xx";
    EXPECT_EQ(ZkTest::messageOf<TreeImportFailure>(
                  [&] { XoverPresetInfoList(xoverBytes(unterminated), {}); }),
              QStringLiteral("Name misses 0 termination"));

    ZkTest::LogCapture log;
    XoverEntry first = xover(1, {});
    first.presetName = "First";
    XoverEntry second = xover(2, {});
    second.presetName = "Second";
    const XoverPresetInfoList list(xoverBytes(first) + xoverBytes(second), {});
    EXPECT_EQ(list.nPresets(), 1);
    EXPECT_EQ(list.info({id("acme.pl"), id("spk1"), id("p1")}).presetName, QStringLiteral("First"));
    EXPECT_EQ(list.usedPresetIdxs(), (QSet<Index>{{1, false, 0}}));
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring duplicate meta:")));
}

TEST(PowerAmpPresetInfoListTest, ReadsModesAndTags)
{
    AmpEntry amp = ampEntry(
        8, {mode("stereo", {"L", "R"}), mode("eight", {"ch01", "B", "", "D", "E", "F", "G", "H"})});
    amp.bank = 2;
    AmpEntry bare = ampEntry(9, {});
    bare.ampId = "a2";
    const PowerAmpPresetInfoList list(ampBytes(amp) + ampBytes(bare) + QByteArray(83, 'x'));
    EXPECT_EQ(list.nAmps(), 2);
    const auto &info = list.info({id("acme.amps"), id("a1")});
    ASSERT_EQ(info.ampModes.size(), 2);
    EXPECT_EQ(info.ampModes.at(0).first, QStringLiteral("stereo"));
    EXPECT_EQ(info.ampModes.at(0).second, (QList<QString>{"L", "R"}));
    EXPECT_EQ(info.ampModes.at(1).second.at(0), QStringLiteral("ch01")); // four bytes, no zero
    EXPECT_EQ(info.ampModes.at(1).second.at(2), QString());
    EXPECT_EQ(list.usedPresetIdxs(), (QSet<Index>{{8, false, 2}, {9, false, 0}}));
    EXPECT_EQ(PowerAmpPresetInfoList(QByteArray(83, '\0')).toString(),
              QStringLiteral("PowerAmpPresetInfoList(nAmps=0,nProductLines=0)"));
}

TEST(PowerAmpPresetInfoListTest, BrokenBlocksThrow)
{
    struct Case
    {
        const char *name;
        QByteArray block;
        QString message;
    };
    const AmpEntry twoModes = ampEntry(0, {mode("m", {}), mode("m", {})});
    AmpMode nineChannels = mode("nine", {});
    nineChannels.claimedChannels = 9;
    const AmpEntry nine = ampEntry(0, {mode("m", {}), nineChannels});
    const AmpEntry unterminatedMode = ampEntry(0, {mode("sixteen-chars-xx", {})});
    const Case cases[] = {
        {"modes cut short",
         ampBytes(twoModes).left(84 + 60),
         "Failed to parse preset list: 2 amp modes claimed, 60 bytes left (need 104)"},
        {"nine channels",
         ampBytes(nine),
         "Failed to parse preset list: Claiming 9 channels for amp mode 1 - only 8 supported"},
        {"mode id without zero", ampBytes(unterminatedMode), "Name misses 0 termination"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZkTest::messageOf<Exception>([&] { PowerAmpPresetInfoList list(c.block); }),
                  c.message);
    }

    ZkTest::LogCapture log;
    AmpEntry a = ampEntry(1, {});
    a.ampName = "First";
    AmpEntry b = ampEntry(2, {});
    b.ampName = "Second";
    const PowerAmpPresetInfoList list(ampBytes(a) + ampBytes(b));
    EXPECT_EQ(list.nAmps(), 1);
    EXPECT_EQ(list.info({id("acme.amps"), id("a1")}).ampName, QStringLiteral("First"));
    EXPECT_EQ(list.usedPresetIdxs(), (QSet<Index>{{1, false, 0}}));
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring duplicate amp meta:")));
}
