#include "../../presettree/shippeddescription.h"
#include <tests/support/logcapture.h>
#include <tests/support/exceptionmessage.h>

#include <base/binary/abstractbinarymapperfactory.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/binary/cuscon/cusconrecords.h>
#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/cuscon/cusconvalue.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QRandomGenerator>

#include <stdexcept>

using namespace Lzk;

namespace {

// The repository as the converter sees it: the shipped EQ editing description, no mappers.
class EqEditingRepo final : public AbstractBinaryMapperFactory
{
public:
    const PresetDescription *configByPresetTypeId(PresetTypeId id) const override
    {
        return id == PresetTypes::VirtualMatrix ? m_description.get() : nullptr;
    }
    std::unique_ptr<PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(PresetTypeId) const override
    {
        return {};
    }

private:
    std::unique_ptr<PresetDescription> m_description = readShippedDescription("virtual_matrix.zkx");
};

class CusConBinary : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_repo = new EqEditingRepo; }
    static void TearDownTestSuite()
    {
        delete s_repo;
        s_repo = nullptr;
    }
    ~CusConBinary() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static CusConValue gain(double db, bool mute = false, bool bypass = false)
    {
        return {CusConCtlType::Gain, QVariant::fromValue(CusConGainValue{mute, db}), bypass};
    }
    static CusConValue eq(const CusConEqValue &value)
    {
        return {CusConCtlType::EqParametric, QVariant::fromValue(value), false};
    }
    static CusConEqValue twoBands()
    {
        auto bands = std::make_unique<CusConEqValue::Bands>();
        bands->append({BiquadParam{125.5, Eqtype::LowShelf12, 0.7, -6.5}, true});
        bands->append({BiquadParam{8000.0, Eqtype::HighPass6, 1.25, 3.0}, false});
        return CusConEqValue(std::move(bands));
    }
    static QByteArray record(quint16 flags)
    {
        // q 1.0, gain 0 dB, 1000 Hz
        QByteArray r = QByteArray::fromHex("90010000") + QByteArray(2, '\0')
                       + QByteArray::fromHex("2003d0070000");
        r[4] = char(flags & 0xFF);
        r[5] = char(flags >> 8);
        return r;
    }

    static inline EqEditingRepo *s_repo = nullptr;
    BinaryConverter m_converter{s_repo};
};

TEST_F(CusConBinary, bareValuesHaveTheirByteForms)
{
    struct Case
    {
        const char *what;
        CusConValue value;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"-80 dB", gain(-80.0), QByteArray::fromHex("000000")},
        {"0 dB muted", gain(0.0, true), QByteArray::fromHex("012003")},
        {"20 dB", gain(20.0), QByteArray::fromHex("00e803")},
        {"delay", {CusConCtlType::Delay, QVariant(192000), false}, QByteArray::fromHex("00ee0200")},
        {"mute",
         {CusConCtlType::Mute, QVariant::fromValue(CusConMuteValue::Muted), false},
         QByteArray::fromHex("01")},
        {"level meter", {CusConCtlType::LevelMeter, QVariant(), false}, QByteArray()},
        {"eq",
         eq(twoBands()),
         QByteArray::fromHex("18010000"
                             "00d6"
                             "df02"
                             "fb00"
                             "0000"
                             "f4010000"
                             "00c2"
                             "3e03"
                             "803e"
                             "0000")},
        {"eq without bands", eq(CusConEqValue()), QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_converter.convertSingleValueToBinary(c.value).toHex(), c.bytes.toHex());
    }
}

TEST_F(CusConBinary, valuesBlockRoundTrip)
{
    EXPECT_EQ(m_converter.convertCusConValuesToBinaryPlusHeader({}), QByteArray::fromHex("0100"));
    const auto empty
        = m_converter.buildCusConValuesFromBinaryPlusHeader(QByteArray::fromHex("0100"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isBypass);
    EXPECT_TRUE(empty->ctlValues.isEmpty());

    const CusConValues values{
        true,
        {gain(-12.5, false, true),
         {CusConCtlType::Delay, QVariant(480.0), false},
         {CusConCtlType::Mute, QVariant::fromValue(CusConMuteValue::PartiallyMuted), true},
         {CusConCtlType::LevelMeter, QVariant(), false},
         eq(twoBands())}};
    const QByteArray block = m_converter.convertCusConValuesToBinaryPlusHeader(values);
    EXPECT_EQ(block.left(2), QByteArray::fromHex("0300"));
    EXPECT_EQ(block.mid(2, 6),
              QByteArray::fromHex("000103"
                                  "00a302"));
    EXPECT_EQ(block.mid(2 + 6 + 7 + 4, 3), QByteArray::fromHex("030000")); // level meter
    EXPECT_EQ(block.mid(2 + 6 + 7 + 4 + 3, 3), QByteArray::fromHex("040018"));

    const auto back = m_converter.buildCusConValuesFromBinaryPlusHeader(block);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isBypass);
    ASSERT_EQ(back->ctlValues.size(), 5);
    EXPECT_TRUE(findConflicts(values, *back).isEmpty());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back->ctlValues.at(i).type, values.ctlValues.at(i).type) << i;
        EXPECT_EQ(back->ctlValues.at(i).isBypass, values.ctlValues.at(i).isBypass) << i;
    }
    EXPECT_EQ(back->ctlValues.at(2).value.value<CusConMuteValue>(),
              CusConMuteValue::PartiallyMuted);
    EXPECT_FALSE(back->ctlValues.at(3).value.isValid());
    EXPECT_EQ(m_converter.convertCusConValuesToBinaryPlusHeader(*back), block);
}

TEST_F(CusConBinary, readerFaultsDiscardTheWholeBlock)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"header 0", QByteArray::fromHex("0000")},
        {"header 2", QByteArray::fromHex("0200")},
        {"header 5", QByteArray::fromHex("0500")},
        {"one byte", QByteArray::fromHex("01")},
        {"delay of 5 bytes before a sound gain",
         QByteArray::fromHex("0100 010005 0000000000 000003 002003")},
        {"length past the end", QByteArray::fromHex("0100 000009 002003")},
        {"gain of 2 bytes", QByteArray::fromHex("0100 000002 0020")},
        {"mute of 2 bytes", QByteArray::fromHex("0100 020002 0101")},
        {"eq of 13 bytes", QByteArray::fromHex("0100 04000d") + QByteArray(13, '\0')},
        {"eq with invalid band", QByteArray::fromHex("0100 04000c") + record(0x4400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(m_converter.buildCusConValuesFromBinaryPlusHeader(c.bytes));
    }
}

TEST_F(CusConBinary, readerKeepsUnknownAndEmptyEntriesAndIgnoresStrayBytes)
{
    const QByteArray entries = QByteArray::fromHex("070105 0102030405"
                                                   "040000"
                                                   "030000"
                                                   "00ff");
    const auto values = m_converter.buildCusConValuesFromBinary(entries);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 3);
    EXPECT_EQ(quint8(values->at(0).type), 7);
    EXPECT_TRUE(values->at(0).isBypass);
    EXPECT_FALSE(values->at(0).value.isValid());
    const CusConEqValue noBands = values->at(1).value.value<CusConEqValue>();
    EXPECT_TRUE(noBands.hasBands());
    EXPECT_EQ(noBands.nBands(), 0);
    EXPECT_EQ(values->at(2).type, CusConCtlType::LevelMeter);
    EXPECT_TRUE(m_converter.buildCusConValuesFromBinary(QByteArray::fromHex("0000"))->isEmpty());
}

TEST_F(CusConBinary, badBandRecordsFailTheEqValue)
{
    QByteArray bytes = record(0xC000 | (11 << 8)) + record(0xC400);
    EXPECT_EQ(ZkTest::messageOf<IllegalCusConValue>([&] { m_converter.splitOffCusConEqValue(bytes, 2); }),
              "IllegalCusConValue: Unsupported EqType 11");
    EXPECT_TRUE(bytes.isEmpty()); // both records consumed before the check

    bytes = record(0x4400) + QByteArray(3, 'x');
    EXPECT_FALSE(m_converter.readEqParametric(bytes, 1));
    EXPECT_EQ(bytes, QByteArray(3, 'x'));

    bytes = record(0xC400) + QByteArray(5, '\0');
    EXPECT_THROW(m_converter.splitOffCusConEqValue(bytes, 2), SplitOffParseFailed);
    EXPECT_EQ(bytes.size(), 5); // the complete record before the short one is gone

    bytes = record(0xD400);
    const CusConEqValue one = m_converter.splitOffCusConEqValue(bytes, 1);
    ASSERT_EQ(one.nBands(), 1);
    const CusConEqValue::Band band = one.bands().first();
    EXPECT_EQ(band.first.type, Eqtype::Bell);
    EXPECT_DOUBLE_EQ(band.first.freq, 1000.0);
    EXPECT_DOUBLE_EQ(band.first.q, 1.0);
    EXPECT_DOUBLE_EQ(band.first.gain, 0.0);
    EXPECT_TRUE(band.second);
}

TEST_F(CusConBinary, singleValuesSplitOffTheFront)
{
    QByteArray bytes = QByteArray::fromHex("0120");
    EXPECT_FALSE(m_converter.trySplitOffSingleCusConValue(
        bytes, CusConCtlType::Gain, PresetTypes::VirtualMatrix));
    EXPECT_EQ(bytes.size(), 2);
    bytes = QByteArray::fromHex("012003ff");
    const auto muted = m_converter.trySplitOffSingleCusConValue(
        bytes, CusConCtlType::Gain, PresetTypes::VirtualMatrix);
    ASSERT_TRUE(muted);
    EXPECT_EQ(muted->value<CusConGainValue>(), (CusConGainValue{true, 0.0}));
    EXPECT_EQ(bytes, QByteArray::fromHex("ff"));
    EXPECT_FALSE(m_converter.trySplitOffSingleCusConValue(
        bytes, CusConCtlType::LevelMeter, PresetTypes::VirtualMatrix));
    EXPECT_EQ(bytes.size(), 1);

    bytes = record(0xC400) + record(0xC100) + QByteArray(6, '\0');
    const auto two = m_converter.trySplitOffSingleCusConValue(
        bytes, CusConCtlType::EqParametric, PresetTypes::VirtualMatrix);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->value<CusConEqValue>().nBands(), 2);
    EXPECT_EQ(bytes.size(), 6);
}

TEST_F(CusConBinary, valuesBeyondTheirFieldsAreClampedOrRefused)
{
    {
        ZkTest::LogCapture capture;
        EXPECT_EQ(m_converter.convertSingleValueToBinary(gain(-95.0)),
                  QByteArray::fromHex("000000"));
        ASSERT_EQ(capture.warnings().size(), 1);
        EXPECT_TRUE(capture.warnings().first().contains("\"gain\""));
    }
    // The length byte counts at most 21 bands.
    const CusConValue wide = eq(CusConEqValue::buildZeroEq(21));
    EXPECT_EQ(quint8(m_converter.convertCusConValuesToBinary({wide}).at(2)), 252);
    EXPECT_THROW(m_converter.convertCusConValuesToBinary({eq(CusConEqValue::buildZeroEq(22))}),
                 IllegalCusConValue);
    EXPECT_EQ(m_converter.convertSingleValueToBinary(eq(CusConEqValue::buildZeroEq(22))).size(),
              22 * 12);
}

TEST_F(CusConBinary, conflictsAreGainDelayAndEqDifferences)
{
    const CusConValues base{
        false,
        {gain(-3.0),
         {CusConCtlType::Delay, QVariant(10.0), false},
         {CusConCtlType::Mute, QVariant::fromValue(CusConMuteValue::Muted), false},
         eq(twoBands())}};
    auto changed = [&](int index, const CusConValue &value) {
        CusConValues v = base;
        v.ctlValues[index] = value;
        return v;
    };
    CusConValues bypassed = base;
    bypassed.isBypass = true;
    CusConValues shorter = bypassed;
    shorter.ctlValues.removeLast();
    struct Case
    {
        const char *what;
        CusConValues other;
        QSet<int> conflicts;
    };
    const Case cases[] = {
        {"same", base, {}},
        {"gain within tolerance", changed(0, gain(-3.0 * (1 + 1e-14))), {}},
        {"gain", changed(0, gain(-3.1)), {0}},
        {"gain bypass", changed(0, gain(-3.0, false, true)), {0}},
        {"delay as integer", changed(1, {CusConCtlType::Delay, QVariant(10), false}), {}},
        {"delay", changed(1, {CusConCtlType::Delay, QVariant(11), false}), {1}},
        {"mute",
         changed(2, {CusConCtlType::Mute, QVariant::fromValue(CusConMuteValue::NotMuted), false}),
         {}},
        {"eq", changed(3, eq(CusConEqValue::buildZeroEq(2))), {3}},
        {"controller bypass", bypassed, {-1}},
        {"lengths", shorter, {-1, -2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findConflicts(base, c.other), c.conflicts);
    }
    // A value without bands equals nothing, itself included.
    const CusConValues invalidEq{false, {eq(CusConEqValue())}};
    EXPECT_EQ(findConflicts(invalidEq, invalidEq), QSet<int>{0});
}

TEST_F(CusConBinary, zeroValuesByType)
{
    EXPECT_EQ(zeroCusConValue(CusConCtlType::Gain, {}).value.value<CusConGainValue>(),
              (CusConGainValue{false, 0.0}));
    EXPECT_EQ(zeroCusConValue(CusConCtlType::Delay, {}).value, QVariant(0.0));
    EXPECT_EQ(zeroCusConValue(CusConCtlType::Mute, {}).value.value<CusConMuteValue>(),
              CusConMuteValue::NoState);
    EXPECT_EQ(zeroCusConValue(CusConCtlType::EqParametric, twoBands()).value.value<CusConEqValue>(),
              twoBands());
    EXPECT_FALSE(zeroCusConValue(CusConCtlType::LevelMeter, twoBands()).value.isValid());
    const CusConEqValue zero = CusConEqValue::buildZeroEq(3);
    ASSERT_EQ(zero.nBands(), 3);
    EXPECT_EQ(zero.bands().at(2), (CusConEqValue::Band{BiquadParam{}, false}));
    EXPECT_TRUE(CusConEqValue::buildZeroEq(0).hasBands());
}

TEST_F(CusConBinary, eqValueThroughTheEditingPreset)
{
    const auto preset = twoBands().toVmPreset(*s_repo);
    EXPECT_EQ(preset->presetTypeId(), PresetTypes::VirtualMatrix);
    const TreeItem *input = preset->itemForAddress(TIAddr{"device", "input"});
    ASSERT_EQ(input->childCountByXmlTag(u"eq"), 2);
    EXPECT_EQ(input->child(u"eq", 0)->childData(u"frequency", 0).toDouble(), 125.5);
    EXPECT_EQ(CusConEqValue::fromVmPreset(*preset), twoBands());

    TreeItem *item = input->child(u"eq", 0);
    EXPECT_THROW(twoBands().writeToTreeItem(2, *item), std::out_of_range);
    EXPECT_THROW(CusConEqValue().writeToTreeItem(0, *item), std::out_of_range);
}

TEST_F(CusConBinary, randomBytesNeverReadOutOfBounds)
{
    QRandomGenerator rng(121);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(int(rng.bounded(64)), '\0');
        for (char &c : bytes)
            c = char(rng.bounded(256));
        if (round % 2 == 0 && bytes.size() >= 2) {
            bytes[0] = 1;
            bytes[1] = 0;
        }
        if (const auto values = m_converter.buildCusConValuesFromBinaryPlusHeader(bytes)) {
            EXPECT_LE(values->ctlValues.size(), bytes.size() / 3);
        }
        QByteArray rest = bytes;
        m_converter.trySplitOffSingleCusConValue(
            rest, CusConCtlType(round % 6), PresetTypes::VirtualMatrix);
        EXPECT_LE(rest.size(), bytes.size());
    }
}

} // namespace
