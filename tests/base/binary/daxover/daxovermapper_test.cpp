#include "daxoverpreset.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/partialcrc.h>
#include <base/core/littleendian.h>
#include <base/presettree/treeitemdescription.h>

#include <bit>
#include <tests/support/logcapture.h>
#include <tests/base/binary/hostileimages.h>
#include <tests/support/exceptionmessage.h>

using namespace DAXoverBin;
using Lzk::TreeItem;

namespace {

quint16 le16(const QByteArray &image, qsizetype offset)
{
    return Lzk::loadLe<quint16>(image.constData() + offset);
}

QList<quint32> bitsOf(const QList<float> &values)
{
    QList<quint32> bits;
    for (const float v : values)
        bits.append(std::bit_cast<quint32>(v));
    return bits;
}

// Plain coefficients whose first scrambled pattern is a signalling NaN and whose second plain
// value is a quiet NaN with payload: both must cross the image bit for bit.
QList<float> awkwardFir()
{
    QList<float> keys(4, 0.0f);
    Lzk::obfuscate(keys);
    return {std::bit_cast<float>(0x7F800001u ^ std::bit_cast<quint32>(keys.at(0))),
            std::bit_cast<float>(0x7FC00123u),
            -0.25f,
            1.0e-30f};
}

} // namespace

class DAXoverMapperTest : public DAXoverTest
{
protected:
    // Every kind of block in use: EQs, active and inactive filters, both band limiters with
    // EQs, a peak threshold by voltage and one by power, FIRs, metadata and flags.
    std::unique_ptr<Lzk::DPreset> richPreset() const
    {
        auto preset = presetWithFirs({4, 7});
        TreeItem &device = *preset->deviceItem();
        device.setChildData(u"name", QStringLiteral("Stage Left"));
        device.setChildData(u"samplerate", QStringLiteral("96000"));
        device.setChildData(u"xover-type", 3);
        device.setChildData(u"auto-pre-delay", false);
        TreeItem &meta = *device.child(u"speaker-meta", 0);
        meta.setChildData(u"product-line-id", QStringLiteral("PL.ONE"));
        meta.setChildData(u"product-line-name", QStringLiteral("Product Line One"));
        meta.setChildData(u"speaker-component-id", QStringLiteral("TOP12"));
        meta.setChildData(u"speaker-component-name", QStringLiteral("Top 12 inch"));
        meta.setChildData(u"preset-id", QStringLiteral("STD"));
        meta.setChildData(u"preset-display-name", QStringLiteral("Standard"));
        meta.setChildData(u"description", QString(280, QLatin1Char('d')));
        meta.child(u"nominal-band", 0)->setData(45);
        meta.child(u"nominal-band", 1)->setData(18000);

        TreeItem &out0 = output(*preset, 0);
        out0.setChildData(u"fir", QVariant::fromValue(awkwardFir()));
        out0.setChildData(u"gain", -6.5);
        out0.setChildData(u"delay", 480);
        out0.setChildData(u"impedance", 8.0);
        out0.setChildData(u"fir-latency", 64);
        out0.setChildData(u"phase-inversion", true);
        out0.child(u"speaker-channel-meta", 0)->setChildData(u"speaker-channel-category", 3);
        addEq(out0, 100.0, -3.0).setChildData(u"is-special", true);
        addEq(out0, 2500.0, 4.5).setChildData(u"eqtype", 5);
        addEq(out0, 8000.0, -1.0).setChildData(u"active", false);
        addFilter(out0, 1, 2, 4, true);  // Butterworth high pass
        addFilter(out0, 0, 1, 3, true);  // Bessel low pass
        addFilter(out0, 0, 3, 8, false); // inactive: no slots
        TreeItem &peak0 = *out0.child(u"band-peaklimiter", 0);
        addEq(peak0, 60.0, 0.0);
        addEq(peak0, 120.0, -2.0);
        peak0.setChildData(u"threshold-vpk", 40.0);
        peak0.setChildData(u"hold-time", 10.0);
        peak0.setChildData(u"active", true);
        peak0.setChildData(u"attack-rate", 200.0);
        peak0.setChildData(u"release-rate", 12.5);
        peak0.setChildData(u"lookahead", false);
        TreeItem &peak1 = *out0.child(u"band-peaklimiter", 1);
        peak1.createChild(u"powerthreshold")->setData(250.0);
        TreeItem &rms1 = *out0.child(u"band-rmslimiter", 1);
        addEq(rms1, 40.0, 1.0);
        rms1.setChildData(u"timeconstant", 3.0);
        rms1.setChildData(u"release-rate", 2.5);
        rms1.setChildData(u"powerthreshold", 400.0);
        rms1.setChildData(u"active", true);

        TreeItem &out1 = output(*preset, 1);
        out1.setChildData(u"mute", true);
        out1.setChildData(u"gain", -80.0);
        addFilter(out1, 0, 3, 4, true); // Linkwitz-Riley
        return preset;
    }
};

TEST_F(DAXoverMapperTest, presetImagePresetImageIsByteIdentical)
{
    const auto preset = richPreset();
    const QByteArray first = mapper().binaryFromPreset(*preset);
    const auto read = mapper().presetFromBinary(first);
    EXPECT_EQ(read->presetTypeId(), Lzk::PresetTypeId{4000});
    EXPECT_EQ(mapper().binaryFromPreset(*read), first);

    const TreeItem &device = *read->deviceItem();
    EXPECT_EQ(device.childData(u"name", 0), QStringLiteral("Stage Left"));
    EXPECT_EQ(device.childData(u"samplerate", 0), QStringLiteral("96000"));
    EXPECT_EQ(device.childData(u"xover-type", 0).toInt(), 3);
    EXPECT_FALSE(device.childData(u"auto-pre-delay", 0).toBool());
    const TreeItem &meta = *device.child(u"speaker-meta", 0);
    EXPECT_EQ(meta.childData(u"product-line-name", 0), QStringLiteral("Product Line One"));
    EXPECT_EQ(meta.childData(u"description", 0), QString(280, QLatin1Char('d')));
    EXPECT_EQ(meta.childData(u"nominal-band", 1).toInt(), 18000);

    const TreeItem &out0 = output(*read, 0);
    EXPECT_EQ(bitsOf(out0.childData(u"fir", 0).value<QList<float>>()), bitsOf(awkwardFir()));
    EXPECT_DOUBLE_EQ(out0.childData(u"gain", 0).toDouble(), -6.5);
    EXPECT_TRUE(out0.childData(u"phase-inversion", 0).toBool());
    EXPECT_EQ(out0.childCountByXmlTag(u"eq"), 3);
    EXPECT_TRUE(out0.child(u"eq", 0)->childData(u"is-special", 0).toBool());
    // The inactive filter keeps its record and comes back from it.
    EXPECT_EQ(out0.childCountByXmlTag(u"filter"), 3);
    EXPECT_FALSE(out0.child(u"filter", 2)->childData(u"active", 0).toBool());
    const TreeItem &peak0 = *out0.child(u"band-peaklimiter", 0);
    EXPECT_EQ(peak0.childCountByXmlTag(u"eq"), 2);
    EXPECT_DOUBLE_EQ(peak0.childData(u"threshold-vpk", 0).toDouble(), 40.0);
    EXPECT_FALSE(peak0.hasChild(u"powerthreshold"));
    EXPECT_EQ(out0.child(u"band-rmslimiter", 1)->childCountByXmlTag(u"eq"), 1);
    EXPECT_EQ(out0.child(u"speaker-channel-meta", 0)->childData(u"speaker-channel-category", 0), 3);
    EXPECT_TRUE(output(*read, 1).childData(u"mute", 0).toBool());
}

TEST_F(DAXoverMapperTest, deviceIntegersOfOutputAndLimiterFields)
{
    const auto preset = richPreset();
    const QByteArray image = mapper().binaryFromPreset(*preset);
    const File file(image);
    const OutputBlock out0 = file.deviceBlock().output(0);
    EXPECT_EQ(out0.gain(), 735);      // -6.5 dB
    EXPECT_EQ(out0.impedance(), 800); // 8 ohm
    EXPECT_EQ(out0.delay(), 480u);
    EXPECT_EQ(out0.firLatency(), 64);
    EXPECT_EQ(file.deviceBlock().output(1).gain(), 0); // -80 dB
    // 40 V peak into 8 ohm is 100 W.
    EXPECT_EQ(out0.bandPeaklimiter(0).powerthreshold(), 100);
    EXPECT_EQ(out0.bandPeaklimiter(0).holdTime(), 10);
    EXPECT_EQ(out0.bandPeaklimiter(0).releaseRate(), 1250);
    EXPECT_TRUE(out0.bandPeaklimiter(0).isActive());
    EXPECT_EQ(out0.bandPeaklimiter(1).powerthreshold(), 250);
    EXPECT_EQ(out0.bandRmslimiter(1).powerthreshold(), 400);
    EXPECT_EQ(out0.bandRmslimiter(1).releaseRate(), 250);
}

TEST_F(DAXoverMapperTest, activeFilterSectionsFollowTheEqs)
{
    const auto preset = richPreset();
    const QByteArray image = mapper().binaryFromPreset(*preset);
    const File file(image);
    const OutputBlock out0 = file.deviceBlock().output(0);
    const auto slot = [&](int k) { return Lzk::loadRecord<Lzk::tBiquad>(out0.rawBiquad(k)); };
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(slot(k).flags & 0xC000, 0xC000) << k;
    // Order 4 takes slots 3 and 4, order 3 slots 5 and 6; the inactive filter none.
    for (int k = 3; k < 7; ++k)
        EXPECT_EQ(slot(k).flags & 0xF000, 0x9000) << k;
    EXPECT_EQ(slot(7), Lzk::tBiquad{});
    // Butterworth high pass sections sit at the filter frequency, on the Hz x 2 grid.
    EXPECT_EQ(slot(3).frequency, 2400);
    EXPECT_EQ((slot(3).flags >> 8) & 0x0F, 3); // High Pass 12
    // Butterworth order 4: section qualities 0.5412 and 1.3066 on the x 400 grid.
    EXPECT_NEAR(std::min(slot(3).quality, slot(4).quality), 0.5412 * 400, 1.0);
    EXPECT_NEAR(std::max(slot(3).quality, slot(4).quality), 1.3066 * 400, 1.0);
    // An odd order has a first-order section, here the first of the filter.
    EXPECT_EQ((slot(5).flags >> 8) & 0x0F, 0); // Low Pass 6
    EXPECT_EQ((slot(6).flags >> 8) & 0x0F, 1); // Low Pass 12
    EXPECT_NE(slot(6).quality, 0u);
}

TEST_F(DAXoverMapperTest, firIsStoredScrambledWithItsCrc)
{
    const auto preset = presetWithFirs({0, 3});
    const QList<float> plain = {0.5f, -0.25f, 0.125f};
    output(*preset, 1).setChildData(u"fir", QVariant::fromValue(plain));
    const QByteArray image = mapper().binaryFromPreset(*preset);
    const File file(image);
    const OutputBlock empty = file.deviceBlock().output(0);
    EXPECT_EQ(empty.firLength(), 0);
    EXPECT_EQ(empty.crcFir(), 0);
    const OutputBlock out1 = file.deviceBlock().output(1);
    EXPECT_NE(bitsOf(out1.fir()), bitsOf(plain));
    EXPECT_EQ(out1.crcFir(), Lzk::crc16CcittFalse(image.mid(image.size() - 12)));
    // The preset keeps its plain coefficients.
    EXPECT_EQ(output(*preset, 1).childData(u"fir", 0).value<QList<float>>(), plain);

    const auto read = mapper().presetFromBinary(image);
    EXPECT_TRUE(output(*read, 0).childData(u"fir", 0).value<QList<float>>().isEmpty());
    EXPECT_EQ(output(*read, 1).childData(u"fir", 0).value<QList<float>>(), plain);
}

TEST_F(DAXoverMapperTest, presetsTheLayoutCannotHoldAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(Lzk::DPreset &)> change;
        const char *message;
    };
    const auto sixteenEqs = [](TreeItem &out) {
        for (int i = 0; i < 16; ++i)
            addEq(out, 100.0 + i, 0.0);
    };
    const auto extra = [](TreeItem &parent, const char *tag) {
        parent.addChild(
            new TreeItem(parent.description()->childDescriptionByXmlTag(QString::fromLatin1(tag)),
                         true,
                         nullptr));
    };
    const Case cases[] = {
        {"32 slots exactly",
         [&](Lzk::DPreset &p) {
             sixteenEqs(output(p, 0));
             addFilter(output(p, 0), 1, 2, 16, true);
             addFilter(output(p, 0), 0, 2, 16, true);
         },
         "(no failure)"},
        // Never written over the next output's slots.
        {"33 slots",
         [&](Lzk::DPreset &p) {
             sixteenEqs(output(p, 0));
             addEq(output(p, 0), 50.0, 0.0);
             addFilter(output(p, 0), 1, 2, 16, true);
             addFilter(output(p, 0), 0, 2, 16, true);
         },
         "Max number of biquads per output (32) exceeded: 33"},
        {"inactive filters take no slot",
         [&](Lzk::DPreset &p) {
             sixteenEqs(output(p, 0));
             addEq(output(p, 0), 50.0, 0.0);
             addFilter(output(p, 0), 1, 2, 16, true);
             addFilter(output(p, 0), 0, 2, 16, false);
         },
         "(no failure)"},
        {"five EQs in a band limiter",
         [&](Lzk::DPreset &p) {
             TreeItem &peak = *output(p, 0).child(u"band-peaklimiter", 1);
             for (int i = 0; i < 4; ++i)
                 addEq(peak, 100.0, 0.0);
             extra(peak, "eq");
         },
         "Max number of biquads per band limiter (4) exceeded: 5"},
        {"four filters",
         [&](Lzk::DPreset &p) {
             for (int i = 0; i < 3; ++i)
                 addFilter(output(p, 1), 0, 2, 2, false);
             extra(output(p, 1), "filter");
         },
         "Max number of filters per output (3) exceeded: 4"},
        {"third RMS band limiter",
         [&](Lzk::DPreset &p) { extra(output(p, 0), "band-rmslimiter"); },
         "Max number of RMS band limiters per output (2) exceeded: 3"},
        // The item allows 15 characters; a 16th would leave the field without its zero.
        {"text without room for its zero",
         [&](Lzk::DPreset &p) {
             p.deviceItem()
                 ->child(u"speaker-meta", 0)
                 ->setChildData(u"product-line-id", QString(16, u'x'));
         },
         "Text of \"product-line-id\" does not fit into 16 bytes: 16 characters"},
        {"Bessel beyond its orders",
         [&](Lzk::DPreset &p) { addFilter(output(p, 1), 0, 1, 12, true); },
         "Filter at /device[0]/output[1]/filter[0] cannot be designed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto preset = presetWithFirs({2, 2});
        c.change(*preset);
        EXPECT_TRUE(ZkTest::messageOf<Lzk::TreeExportFailure>([&] {
                        mapper().binaryFromPreset(*preset);
                    }).startsWith(QString::fromLatin1(c.message)));
    }
}

TEST_F(DAXoverMapperTest, productLineIdOfFifteenCharactersKeepsItsZero)
{
    const auto preset = presetWithFirs({0});
    preset->deviceItem()
        ->child(u"speaker-meta", 0)
        ->setChildData(u"product-line-id", QString(15, u'x'));
    const QByteArray image = mapper().binaryFromPreset(*preset);
    EXPECT_EQ(image.mid(152 + 4, 16), QByteArray(15, 'x') + '\0');
    EXPECT_EQ(mapper()
                  .presetFromBinary(image)
                  ->deviceItem()
                  ->child(u"speaker-meta", 0)
                  ->childData(u"product-line-id", 0),
              QString(15, u'x'));
    // A field filled to its end by someone else's writer is refused on reading.
    QByteArray full = image;
    full[152 + 4 + 15] = 'x';
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { mapper().presetFromBinary(full); }),
              "Name misses 0 termination");
}

TEST_F(DAXoverMapperTest, wideValuesAreClampedAndStoredNumbersKept)
{
    const auto preset = presetWithFirs({0});
    TreeItem &peak = *output(*preset, 0).child(u"band-peaklimiter", 0);
    peak.setChildData(u"attack-rate", 70000.0); // legal, but the field holds 16 bits
    QByteArray image;
    {
        ZkTest::LogCapture capture;
        image = mapper().binaryFromPreset(*preset);
        ASSERT_EQ(capture.warnings().size(), 1);
        EXPECT_TRUE(capture.warnings().at(0).contains(u"\"attack-rate\""));
    }
    EXPECT_EQ(File(image).deviceBlock().output(0).bandPeaklimiter(0).attackRate(), 65535);

    // A gain of +120 dB lies outside the item's range; the reader keeps it for the repair.
    QByteArray hostile = image;
    Lzk::storeLe<quint16>(hostile.data() + 100 + 42, 2000);
    const auto read = mapper().presetFromBinary(hostile);
    EXPECT_DOUBLE_EQ(output(*read, 0).childData(u"gain", 0).toDouble(), 120.0);
    EXPECT_FALSE(output(*read, 0).child(u"gain", 0)->hasLegalValue());

    // A crossover type past the enumeration cannot be built into the tree.
    QByteArray badType = image;
    Lzk::storeLe<quint16>(badType.data() + 60 + 34, quint16(9 << 1));
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { mapper().presetFromBinary(badType); }),
              "Failed to build tree.");
}

TEST_F(DAXoverMapperTest, renamingPatchesOnlyTheName)
{
    const auto preset = presetWithFirs({2});
    const QByteArray image = mapper().binaryFromPreset(*preset);
    const QByteArray renamed = mapper().patchPresetName(image, QStringLiteral("Renamed"));
    EXPECT_EQ(renamed.size(), image.size());
    EXPECT_EQ(le16(renamed, 44), le16(image, 44));
    EXPECT_EQ(mapper().presetFromBinary(renamed)->deviceItem()->childData(u"name", 0),
              QStringLiteral("Renamed"));
    EXPECT_THROW(mapper().patchPresetName(image, QString(24, u'n')), Lzk::TreeExportFailure);
    // A name field reaching past the image end is refused as a whole, before any byte of it
    // is written.
    QByteArray hostile = image;
    Lzk::storeLe<quint32>(hostile.data() + 60, quint32(hostile.size() - 10));
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>(
                  [&] { mapper().patchPresetName(hostile, QStringLiteral("x")); }),
              "arrayPointer<char> out of bounds");
}

TEST_F(DAXoverMapperTest, hostileImagesEndInAPresetOrImportFailure)
{
    auto preset = richPreset();
    output(*preset, 0).setChildData(u"fir", QVariant::fromValue(QList<float>{0.5f}));
    output(*preset, 1).setChildData(u"fir", QVariant::fromValue(QList<float>{}));
    const QByteArray image = mapper().binaryFromPreset(*preset);
    const auto m = mapper();
    expectHostileImagesEndCleanly(
        image, image.size() - 4, 3000, 20261217u, [&](const QByteArray &b) {
            m.presetFromBinary(b);
        });
}
