#include <base/binary/binaryerrors.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/genericbinaryfile.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <bit>
#include <cmath>
#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>

using namespace Lzk;
using ZkTest::messageOf;

namespace {

// DSP blocks with the transforms of the shared definitions.
std::unique_ptr<PresetDescription> makeBlockDescription()
{
    auto d = std::make_unique<PresetDescription>(nullptr);
    d->setName(QStringLiteral("Blocks"));
    d->setRootTag(QStringLiteral("configuration"));
    d->setHasRoutingMatrix(false);
    auto number = [&](const char *tag,
                      int type,
                      double factor,
                      double offset,
                      double lo,
                      double hi,
                      double def) {
        TreeItemDescription *item = d->createTreeItemDescription(tag, tag, type);
        item->setTransformFactor(factor);
        item->setTransformOffset(offset);
        item->setMinimum(lo);
        item->setMaximum(hi);
        item->setDefaultValue(def);
    };
    const char *const blocks[] = {"eq",
                                  "filter",
                                  "rmslimiter",
                                  "peaklimiter",
                                  "limiter",
                                  "band-peaklimiter",
                                  "band-rmslimiter",
                                  "compressor"};
    for (const char *tag : {"configuration", "device"})
        d->createTreeItemDescription(tag, tag, QMetaType::Void);
    for (const char *tag : blocks)
        d->createTreeItemDescription(tag, tag, QMetaType::Void);
    number("frequency", QMetaType::Double, 2, 0, 10, 24000, 1000.0);
    number("gain", QMetaType::Double, 10, 800, -30, 15, 0.0);
    number("quality", QMetaType::Double, 400, 0, 0.1, 20, 1.0);
    number("order", QMetaType::Int, 1, 0, 1, 12, 2);
    number("timeconstant", QMetaType::Int, 1, 0, 1, 10000, 100);
    number("attack-rate", QMetaType::Int, 1, 0, 1, 100000, 5);
    number("release-rate", QMetaType::Double, 100, 0, 0.1, 100, 1.0);
    number("powerthreshold", QMetaType::Int, 1, 0, 1, 20000, 100);
    number("attack", QMetaType::Int, 1, 0, 0, 1000, 10);
    number("release", QMetaType::Int, 1, 0, 0, 1000, 100);
    number("threshold", QMetaType::Int, 1, 0, 0, 255, 0);
    number("ratio", QMetaType::Int, 1, 0, 1, 20, 2);
    for (const char *tag : {"active", "is-special", "lookahead", "auto-gain-flag"})
        d->createTreeItemDescription(tag, tag, QMetaType::Bool);
    d->createTreeItemDescription("eqtype", "eqtype", TreeItemDescription::EnumerationType)
        ->setValueList(
            {"LP6", "LP12", "HP6", "HP12", "Bell", "LS6", "LS12", "HS6", "HS12", "AP6", "AP12"},
            {});
    d->createTreeItemDescription("filtertype", "filtertype", TreeItemDescription::EnumerationType)
        ->setValueList({"Low Pass", "High Pass"}, {});
    d->createTreeItemDescription(
         "characteristic", "characteristic", TreeItemDescription::EnumerationType)
        ->setValueList({"Butterworth", "Bessel", "Linkwitz-Riley", "Custom"}, {});
    TreeItemDescription *maxOrder
        = d->createTreeItemDescription("max-order", "max-order", QMetaType::QString);
    maxOrder->setValueList({"2", "4", "6", "8", "10"}, {});
    maxOrder->setDefaultValue(QStringLiteral("4"));
    d->createTreeItemDescription("comment", "comment", QMetaType::QString);

    d->connectTreeItemProperties("configuration", "device", 1, 1);
    for (const char *block : blocks)
        d->connectTreeItemProperties("device", block, 1, 3);
    auto children = [&](const char *parent, std::initializer_list<const char *> tags) {
        for (const char *tag : tags)
            d->connectTreeItemProperties(parent, tag, 1, 1);
    };
    children("eq", {"eqtype", "frequency", "gain", "quality", "active", "is-special"});
    d->connectTreeItemProperties("eq", "comment", 0, 1);
    children("filter",
             {"frequency",
              "max-order",
              "filtertype",
              "characteristic",
              "order",
              "active",
              "is-special"});
    children("rmslimiter", {"timeconstant", "release-rate", "powerthreshold", "active"});
    children("limiter", {"timeconstant", "release-rate", "powerthreshold", "active"});
    children("peaklimiter",
             {"attack-rate", "release-rate", "powerthreshold", "lookahead", "active"});
    children("band-peaklimiter",
             {"attack-rate", "release-rate", "powerthreshold", "lookahead", "active"});
    d->connectTreeItemProperties("band-peaklimiter", "eq", 0, 4);
    children("band-rmslimiter", {"timeconstant", "release-rate", "powerthreshold", "active"});
    d->connectTreeItemProperties("band-rmslimiter", "eq", 0, 4);
    children("compressor", {"attack", "release", "threshold", "active", "auto-gain-flag", "ratio"});
    return d;
}

class DspBlockCodecs : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Removed children go with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TreeItem &block(const char *tag, int index = 0)
    {
        return *preset.deviceItem()->child(QString::fromLatin1(tag), index);
    }
    static QVariant value(const TreeItem &item, const char *tag)
    {
        return item.childData(QString::fromLatin1(tag), 0);
    }
    static void set(TreeItem &item, const char *tag, const QVariant &v)
    {
        item.child(QString::fromLatin1(tag), 0)->setData(v);
    }

    std::unique_ptr<PresetDescription> description = makeBlockDescription();
    DPreset preset{description.get()};
};

} // namespace

TEST_F(DspBlockCodecs, eqRecordHoldsDeviceIntegersAndMarkers)
{
    TreeItem &eq = block("eq");
    set(eq, "frequency", 1000.0);
    set(eq, "gain", -6.0);
    set(eq, "quality", 1.4);
    set(eq, "eqtype", 4);
    set(eq, "active", true);
    set(eq, "is-special", true);
    tBiquad record;
    Bin::writeEQ(eq, record);
    EXPECT_EQ(record, (tBiquad{560, 0xC000 | 0x1000 | 0x0400 | 0x0001, 740, 2000, 0}));

    preset.setNChildren(TIAddr{"device"}, "eq", 2);
    TreeItem &other = block("eq", 1);
    Bin::readEQ(other, record);
    EXPECT_EQ(value(other, "frequency").toDouble(), 1000.0);
    EXPECT_EQ(value(other, "gain").toDouble(), -6.0);
    EXPECT_EQ(value(other, "quality").toDouble(), 1.4);
    EXPECT_EQ(value(other, "eqtype").toInt(), 4);
    EXPECT_TRUE(value(other, "active").toBool());
    EXPECT_TRUE(value(other, "is-special").toBool());
}

TEST_F(DspBlockCodecs, eqReaderRefusesBadRecords)
{
    struct Case
    {
        const char *what;
        tBiquad record;
        const char *message; // null: a tree error
    };
    const Case cases[] = {
        {"no valid marker", {560, 0x4000, 740, 2000, 0}, "EQ is not marked valid"},
        {"no EQ marker", {560, 0x8000, 740, 2000, 0}, "EQ is not marked as an EQ"},
        {"EQ type outside the list", {560, 0xCB00, 740, 2000, 0}, nullptr},
        {"quality past what an int holds", {0x80000000u, 0xC400, 740, 2000, 0}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.message)
            EXPECT_EQ(messageOf<TreeImportFailure>([&] { Bin::readEQ(block("eq"), c.record); }),
                      QString::fromLatin1(c.message));
        else
            EXPECT_THROW(Bin::readEQ(block("eq"), c.record), TreeItemError);
    }
}

TEST_F(DspBlockCodecs, eqWriterSkipsUnknownChildrenWithOneWarning)
{
    TreeItem &eq = block("eq");
    eq.createChild(u"comment");
    tBiquad record;
    const ZkTest::LogCapture capture;
    Bin::writeEQ(eq, record);
    EXPECT_EQ(capture.warnings(),
              QStringList{QStringLiteral("Ignoring item of tag \"comment\" in EQ.")});
    EXPECT_EQ(record.frequency, 2000);
    EXPECT_EQ(record.flags & 0xC000, 0xC000);
}

// A stored number outside its item's range is no broken image: it is kept, so that the repair
// and the error reports can see it.
TEST_F(DspBlockCodecs, readersKeepStoredNumbersOutsideTheItemRange)
{
    TreeItem &eq = block("eq");
    Bin::readEQ(eq, tBiquad{560, 0xC400, 800 + 500, 2, 0});
    EXPECT_EQ(value(eq, "frequency").toDouble(), 1.0);
    EXPECT_EQ(value(eq, "gain").toDouble(), 50.0);
    EXPECT_FALSE(eq.child(u"frequency", 0)->hasLegalValue());

    TreeItem &limiter = block("rmslimiter");
    Bin::readLimiter(limiter, tLimiter{0, 100, 0, quint8(LimiterFlags::Valid | 0x60), 0});
    EXPECT_EQ(value(limiter, "timeconstant").toInt(), 0);
    EXPECT_EQ(value(limiter, "powerthreshold").toInt(), 0);
    EXPECT_EQ(value(limiter, "release-rate").toDouble(), 1.0);
}

TEST_F(DspBlockCodecs, writersRefuseValuesTheItemForbidsAndThatDoNotFit)
{
    // Past the description's checks, as an unchecked tree could hold them.
    TreeItem &eq = block("eq");
    set(eq, "frequency", 40000.0);
    tBiquad biquad;
    EXPECT_EQ(messageOf<TreeExportFailure>([&] { Bin::writeEQ(eq, biquad); }),
              QStringLiteral("Value 80000 of \"frequency\" does not fit into 16 bits"));
    set(eq, "frequency", 1000.0);
    set(eq, "gain", -100.0);
    EXPECT_THROW(Bin::writeEQ(eq, biquad), TreeExportFailure);

    TreeItem &filter = block("filter");
    set(filter, "order", 300);
    tFilter record;
    EXPECT_EQ(messageOf<TreeExportFailure>([&] { Bin::writeFilter(filter, record); }),
              QStringLiteral("Value 300 of \"order\" does not fit into 8 bits"));
}

// "attack-rate" allows up to 100000 but lies in 16 bits: a preset the editor accepts must
// still export.
TEST_F(DspBlockCodecs, writersClampValuesTheItemAllowsToTheirField)
{
    TreeItem &peak = block("peaklimiter");
    set(peak, "attack-rate", 70000);
    tLimiter limiter;
    {
        const ZkTest::LogCapture capture;
        Bin::writeLimiter(peak, limiter);
        EXPECT_EQ(capture.warnings(),
                  QStringList{QStringLiteral("Value 70000 of \"attack-rate\" at "
                                             "/device[0]/peaklimiter[0]/attack-rate[0] clamped "
                                             "to 65535 to fit into 16 bits")});
    }
    EXPECT_EQ(limiter.timeconstant, 65535);
    EXPECT_EQ(limiter.releaseRate, 100);

    TreeItem &band = block("band-peaklimiter");
    set(band, "attack-rate", 100000);
    GenericBinaryFile file(QByteArray(60 + 12, '\0'));
    BandLimiterBlock bandBlock(file.fileBlock().rawRecord() + 60,
                               file.fileBlock().pointerCorrection());
    const ZkTest::LogCapture capture;
    Bin::writeBandLimiter(band, bandBlock);
    EXPECT_EQ(bandBlock.timeconstant(), 65535);
    EXPECT_EQ(capture.warnings().size(), 1);
}

TEST_F(DspBlockCodecs, filterRoundTripAndBiquadCount)
{
    TreeItem &filter = block("filter");
    set(filter, "frequency", 120.0);
    set(filter, "max-order", QStringLiteral("8"));
    set(filter, "filtertype", 1);
    set(filter, "characteristic", 2);
    set(filter, "order", 5);
    set(filter, "active", true);
    set(filter, "is-special", false);
    tFilter record;
    Bin::writeFilter(filter, record);
    EXPECT_EQ(record, (tFilter{240, 3, 0, 1, 2, 5, 0x03}));

    preset.setNChildren(TIAddr{"device"}, "filter", 2);
    TreeItem &second = block("filter", 1);
    Bin::readFilter(second, record);
    EXPECT_EQ(value(second, "max-order").toString(), QStringLiteral("8"));
    EXPECT_EQ(value(second, "frequency").toDouble(), 120.0);
    EXPECT_EQ(value(second, "order").toInt(), 5);
    EXPECT_EQ(value(second, "characteristic").toInt(), 2);

    // Orders 5 and 2 take 3 + 1 biquads.
    set(second, "order", 2);
    EXPECT_EQ(Bin::countFilterBiquads(*preset.deviceItem()), 4);
    EXPECT_EQ(Bin::countFilterBiquads(block("eq")), 0);

    // An index past a value list goes to the tree, which marks the value illegal; an index
    // past an enumeration the tree refuses.
    record.maxOrder = 5;
    Bin::readFilter(second, record);
    EXPECT_FALSE(second.child(u"max-order", 0)->hasLegalValue());
    EXPECT_EQ(value(second, "order").toInt(), 5);
    record.characteristic = 4;
    EXPECT_THROW(Bin::readFilter(second, record), TreeItemError);
}

TEST_F(DspBlockCodecs, limiters)
{
    const BinaryMapperBase mapper(description.get());
    TreeItem &peak = block("peaklimiter");
    set(peak, "attack-rate", 7);
    set(peak, "release-rate", 2.5);
    set(peak, "powerthreshold", 400);
    set(peak, "lookahead", true);
    set(peak, "active", true);
    tLimiter record;
    Bin::writeLimiter(peak, record);
    EXPECT_EQ(record, (tLimiter{7, 250, 400, 0x80 | 0x40 | 0x10 | 0x08, 0}));

    TreeItem &other = block("peaklimiter", 0);
    preset.setNChildren(TIAddr{"device"}, "peaklimiter", 2);
    TreeItem &copy = block("peaklimiter", 1);
    mapper.readLimiter(copy, record);
    for (const char *tag : {"attack-rate", "release-rate", "powerthreshold", "lookahead", "active"})
        EXPECT_EQ(value(copy, tag), value(other, tag)) << tag;

    // Without its valid bit nothing is read.
    TreeItem &rms = block("rmslimiter");
    const QVariant before = value(rms, "timeconstant");
    mapper.readLimiter(rms, tLimiter{999, 1, 1, 0x68, 0});
    EXPECT_EQ(value(rms, "timeconstant"), before);

    tLimiter rmsRecord;
    Bin::writeLimiter(rms, rmsRecord);
    EXPECT_EQ(LimiterFlags::type(rmsRecord.flags), LimiterType::Rms);
    tLimiter plainRecord;
    Bin::writeLimiter(block("limiter"), plainRecord);
    EXPECT_EQ(LimiterFlags::type(plainRecord.flags), LimiterType::Other);
}

TEST_F(DspBlockCodecs, bandLimiterKeepsOneEqPerMarkedBiquad)
{
    // Band limiter record at 60, four biquads at 72.
    GenericBinaryFile file(qsizetype(72 + 4 * tBiquad::byteSize));
    const FileBlock header = file.fileBlock();
    BandLimiterBlock view(header.rawRecord() + 60, header.pointerCorrection());
    view.init(72);

    TreeItem &source = block("band-peaklimiter");
    set(source, "attack-rate", 3);
    set(source, "lookahead", true);
    set(source, "active", true);
    source.createChild(u"eq");
    source.createChild(u"eq");
    source.createChild(u"eq");
    source.child(u"eq", 2)->setChildData(u"frequency", 5000.0);
    Bin::writeBandLimiter(source, view);
    EXPECT_EQ(view.limiterType(), LimiterType::Peak);
    EXPECT_EQ(view.flags(), 0x80 | 0x40 | 0x10 | 0x08);
    // Drop the marker of biquad 1: 0 and 2 stay.
    tBiquad unmarked = view.biquad(1);
    unmarked.flags &= ~tBiquad::ValidFlag;
    view.setBiquad(1, unmarked);

    TreeItem &target = block("band-peaklimiter", 0);
    preset.setNChildren(TIAddr{"device"}, "band-peaklimiter", 2);
    TreeItem &read = block("band-peaklimiter", 1);
    read.createChild(u"eq"); // replaced
    Bin::readBandLimiter(read, view, 4);
    ASSERT_EQ(read.childCountByXmlTag(u"eq"), 2);
    EXPECT_EQ(read.child(u"eq", 1)->childData(u"frequency", 0).toDouble(), 5000.0);
    EXPECT_EQ(value(read, "attack-rate"), value(target, "attack-rate"));
    EXPECT_TRUE(value(read, "lookahead").toBool());

    // A fifth biquad would lie past the image.
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { Bin::readBandLimiter(read, view, 5); }),
              QStringLiteral("pointer<Lzk::tBiquad> out of bounds"));
}

TEST_F(DspBlockCodecs, compressorRoundTrip)
{
    TreeItem &compressor = block("compressor");
    set(compressor, "attack", 12);
    set(compressor, "release", 300);
    set(compressor, "threshold", 200);
    set(compressor, "active", true);
    set(compressor, "auto-gain-flag", true);
    set(compressor, "ratio", 4);
    tCompressor record;
    Bin::writeCompressor(compressor, record);
    EXPECT_EQ(record, (tCompressor{12, 300, 200, 0x03, 4}));
    preset.setNChildren(TIAddr{"device"}, "compressor", 2);
    TreeItem &copy = block("compressor", 1);
    Bin::readCompressor(copy, record);
    for (const char *tag : {"attack", "release", "threshold", "active", "auto-gain-flag", "ratio"})
        EXPECT_EQ(value(copy, tag), value(compressor, tag)) << tag;
}

TEST(DspUnits, wattsAndPeakVolts)
{
    EXPECT_EQ(Bin::vpkToWattsUint16(100.0, 8.0), 625);
    EXPECT_EQ(Bin::vpkToWattsUint16(2000.0, 1.0), 65535);
    EXPECT_EQ(Bin::vpkToWattsUint16(0.0, 8.0), 0);
    EXPECT_EQ(Bin::vpkToWattsUint16(std::nan(""), 8.0), 0);
    EXPECT_EQ(Bin::vpkToWattsUint16(10.0, 0.0), 65535);
    EXPECT_DOUBLE_EQ(Bin::wattsToVpk(625, 8.0), 100.0);
}

TEST(RoutingWord, encodesAndClampsLiveValues)
{
    struct Case
    {
        RoutingItem item;
        quint16 word;
    };
    const Case cases[] = {
        {{true, false, -6.0, 0.01}, 0x82B9},
        {{true, true, -6.0, 0.01}, 0xFFF9},
        {{false, false, 0.0, 0.0}, 63},
        {{false, false, -63.0, 0.0}, 0},
        // clamped, not wrapped
        {{false, false, 6.0, 0.0}, 63},
        {{false, false, -100.0, 0.0}, 0},
        {{false, false, -63.0, 0.6}, 510 << 6},
        {{false, false, -63.0, -1.0}, 0},
        {{false, false, std::nan(""), std::nan("")}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.item.gainDb << " dB, " << c.item.delayS << " s");
        quint16 word = 0;
        Bin::mapRoutingItemTo16Bit(word, c.item);
        EXPECT_EQ(word, c.word);
    }
}

TEST(Scrambler, restoresEveryBitAndRestartsPerCall)
{
    QList<float> coefficients{
        1.0f, -0.5f, 0.0f, -0.0f, 3.0e-38f, std::bit_cast<float>(0x7FC00001u), 1.0e30f};
    const QList<float> original = coefficients;
    QList<float> shared = coefficients;
    obfuscate(coefficients);
    EXPECT_NE(std::bit_cast<quint32>(coefficients.at(0)), std::bit_cast<quint32>(1.0f));
    // The copy that shared the storage is untouched.
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_EQ(std::bit_cast<quint32>(shared.at(i)), std::bit_cast<quint32>(original.at(i)));
    obfuscate(shared);
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_EQ(std::bit_cast<quint32>(shared.at(i)), std::bit_cast<quint32>(coefficients.at(i)));
    deobfuscate(coefficients);
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_EQ(std::bit_cast<quint32>(coefficients.at(i)),
                  std::bit_cast<quint32>(original.at(i)));

    QList<float> empty;
    obfuscate(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_NE(nextKey(1), nextKey(2));
}
