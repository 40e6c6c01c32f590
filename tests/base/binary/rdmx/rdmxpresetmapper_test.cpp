#include "rdmxtestpresets.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/partialcrc.h>
#include <base/core/littleendian.h>
#include <base/presettree/treeitemerror.h>

#include <tests/support/logcapture.h>
#include <tests/support/exceptionmessage.h>

using namespace RdmxBin;
using Lzk::DPreset;
using Lzk::TreeItem;

namespace {

// Header and record offsets, written out so that the tests pin the layout.
constexpr int headerFileVersion = 8;
constexpr int headerPartialCrc = 44;
constexpr int headerFlags = 50;
constexpr int deviceRecord = 60;
constexpr int inputRecord = 116;
constexpr int firstOutputRecord = 152;

class RdmxPresetMapper : public RdmxDefinition
{
protected:
    static QByteArray write(const DPreset &preset)
    {
        return PresetBinaryFileMapper(s_rdmx).binaryFromPreset(preset);
    }
    static std::unique_ptr<DPreset> read(const QByteArray &image)
    {
        return PresetBinaryFileMapper(s_rdmx).presetFromBinary(image);
    }
    static QString exportFailure(const DPreset &preset)
    {
        return ZkTest::messageOf<Lzk::TreeExportFailure>([&] { write(preset); });
    }
    static QString importFailure(const QByteArray &image)
    {
        return ZkTest::messageOf<Lzk::TreeImportFailure>([&] { read(image); });
    }
    static quint16 u16(const QByteArray &image, int offset)
    {
        return Lzk::loadLe<quint16>(image.constData() + offset);
    }
    static quint32 u32(const QByteArray &image, int offset)
    {
        return Lzk::loadLe<quint32>(image.constData() + offset);
    }
    static void put16(QByteArray &image, int offset, quint16 v)
    {
        Lzk::storeLe(image.data() + offset, v);
    }
    static Lzk::tBiquad biquadAt(const QByteArray &image, quint32 position)
    {
        return Lzk::loadRecord<Lzk::tBiquad>(image.constData() + position);
    }
    static QVariant value(const DPreset &preset, const Lzk::TIAddr &address)
    {
        return preset.readValue(address);
    }
};

} // namespace

TEST_F(RdmxPresetMapper, defaultPresetGivesThe720ByteImage)
{
    const QByteArray image = write(*makePreset(1));
    ASSERT_EQ(image.size(), 720);
    EXPECT_EQ(u32(image, 4), 660u);
    EXPECT_EQ(u32(image, headerFileVersion), 5u);
    EXPECT_EQ(u32(image, 28), 252u);
    EXPECT_TRUE(u16(image, headerFlags) & 0x8000);
    // The checksum covers every byte before the FIR area, taken with the field still zero.
    QByteArray covered = image;
    put16(covered, headerPartialCrc, 0);
    EXPECT_EQ(u16(image, headerPartialCrc), Lzk::crc16CcittFalse(covered));
}

TEST_F(RdmxPresetMapper, fullPresetReadsBackAndWritesTheSameBytes)
{
    const auto preset = makeFullPreset();
    const QByteArray image = write(*preset);
    const auto back = read(image);
    EXPECT_EQ(write(*back), image);
    EXPECT_EQ(back->presetTypeId(), rdmxPresetType);

    const struct
    {
        Lzk::TIAddr address;
        QVariant expected;
    } cases[] = {
        {{"device", "name"}, QStringLiteral("Hall Left")},
        {{"device", "samplerate"}, 96000},
        {{"device", "analog-gain"}, -3.5},
        {{"device", "ultimo-gain"}, -12.0},
        {{"device", "algorithm-id"}, 7},
        {{"device", "algorithm-version"}, 3},
        {{"device", "fallback-to-aes"}, true},
        {{"device", "fallback-to-analog"}, false},
        {{"device", "beam-blob"}, QStringLiteral("{\"tilt\":-4}")},
        {{"device", "filterset-id"}, QStringLiteral("fs-0042")},
        {{"device", "component-spec-mini", "device-type-id"}, 1025},
        {{"device", "component-spec-mini", "model-id", 1}, 12},
        {{"device", "component-spec-mini", "component-idx"}, 1},
        {{"device", "input", "gain"}, -6.0},
        {{"device", "input", "mute"}, true},
        {{"device", "input", "eq", 2, "gain"}, 3.0},
        {{"device", "output", 0, "impedance"}, 8.0},
        {{"device", "output", 0, "extgain"}, 32.0},
        {{"device", "output", 0, "ignoredbypowerlimiter"}, true},
        {{"device", "output", 0, "eq", 1, "frequency"}, 4000.0},
        {{"device", "output", 0, "filter", 1, "active"}, false},
        {{"device", "output", 0, "band-peaklimiter", 1, "eq", 1, "frequency"}, 120.0},
        {{"device", "output", 0, "band-rmslimiter", 0, "release-rate"}, 12.5},
        {{"device", "output", 1, "band-rmslimiter", 1, "eq", 0, "frequency"}, 90.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toString().toStdString());
        EXPECT_EQ(value(*back, c.address).toString(), c.expected.toString());
    }
    EXPECT_EQ(back->nChildren({"device", "output", 0}, QStringLiteral("eq")), 2);
    EXPECT_EQ(back->nChildren({"device", "output", 0}, QStringLiteral("filter")), 2);
    EXPECT_EQ(back->nChildren({"device", "output", 0, "band-peaklimiter", 0}, QStringLiteral("eq")),
              0);
    EXPECT_EQ(value(*back, {"device", "input", "fir"}).value<QList<float>>(), ramp(5));
    EXPECT_EQ(value(*back, {"device", "output", 0, "fir"}).value<QList<float>>(), ramp(7, 0.25f));
}

TEST_F(RdmxPresetMapper, biquadsPerOutputAreLimitedTo16)
{
    const struct
    {
        int filterOrder;
        bool active;
        QString failure;
    } cases[] = {
        {4, true, QStringLiteral("(no failure)")}, // 6 + 3 × 2 = 12
        {8, true, QStringLiteral("Max number of biquads per output (16) exceeded: 18")},
        {8, false, QStringLiteral("Max number of biquads per output (16) exceeded: 18")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filterOrder);
        auto preset = makePreset(1);
        TreeItem *out = output(*preset, 0);
        for (int k = 0; k < 6; ++k)
            addEq(out, 100.0 * (k + 1), 1.0);
        for (int k = 0; k < 3; ++k)
            addFilter(out, c.filterOrder, c.active);
        EXPECT_EQ(exportFailure(*preset), c.failure);
    }
}

TEST_F(RdmxPresetMapper, crossoverSectionsFollowTheEqsWithoutTheEqMarker)
{
    auto preset = makePreset(1);
    TreeItem *out = output(*preset, 0);
    addEq(out, 500.0, -1.0);
    addFilter(out, 4, false); // takes no slot
    addFilter(out, 3);        // two slots
    addFilter(out, 2)->setChildData(u"filtertype", 1);
    const QByteArray image = write(*preset);
    const quint32 biquads = u32(image, firstOutputRecord + 4);

    EXPECT_GE(biquadAt(image, biquads).flags, 0xC000);
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        const Lzk::tBiquad b = biquadAt(image, biquads + 12 * slot);
        EXPECT_EQ(b.flags & 0xF000, 0x9000); // valid and active, not an EQ
        EXPECT_NE(b.frequency, 0);
        EXPECT_EQ(b.gain, 0);
    }
    EXPECT_EQ(biquadAt(image, biquads + 12 * 4), Lzk::tBiquad{});
    // The sections read back as filters, not as EQs.
    const auto back = read(image);
    EXPECT_EQ(back->nChildren({"device", "output", 0}, QStringLiteral("eq")), 1);
    EXPECT_EQ(back->nChildren({"device", "output", 0}, QStringLiteral("filter")), 3);
}

TEST_F(RdmxPresetMapper, filterSlotsFollowTheOrder)
{
    auto preset = makePreset(1);
    TreeItem *out = output(*preset, 0);
    TreeItem *third = addFilter(out, 3);
    TreeItem *off = addFilter(out, 4, false);
    const AddressSchemer schemer(s_rdmx, 1, {0}, 0, 1, {0, 0}, {0, 0}, 16);
    File file(schemer);
    OutputBlock block = file.deviceBlock().output(0);
    const PresetBinaryFileMapper mapper(s_rdmx);
    EXPECT_EQ(mapper.writeFilterBiquads(*third, block, 0), 2);
    EXPECT_EQ(mapper.writeFilterBiquads(*off, block, 2), 0);
    EXPECT_EQ(block.biquad(2), Lzk::tBiquad{});
}

TEST_F(RdmxPresetMapper, firsAreStoredScrambledWithTheChecksumOfTheStoredBytes)
{
    auto preset = makePreset(2);
    setFir(output(*preset, 1), ramp(4));
    const QByteArray image = write(*preset);
    const quint32 u = u32(image, deviceRecord + 16);

    EXPECT_EQ(u16(image, inputRecord + 24), 0);       // empty input FIR
    EXPECT_EQ(u16(image, firstOutputRecord + 32), 0); // empty FIR of output 0
    const int second = firstOutputRecord + 52;
    EXPECT_EQ(u32(image, second), u);
    const QByteArray stored = image.mid(int(u), 16);
    EXPECT_EQ(u16(image, second + 32), Lzk::crc16CcittFalse(stored));
    QList<float> plain = ramp(4);
    Lzk::obfuscate(plain);
    QByteArray expected(16, '\0');
    for (int i = 0; i < 4; ++i)
        Lzk::storeLe(expected.data() + 4 * i, plain.at(i));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(image.size(), int(u) + 16); // no input taps, so no trailing reserve
}

// An output fed by "Off" keeps only its mute bit and input type; the FIR and band limiter
// slots the layout reserved for it stay empty and read back as zero taps and default EQs.
TEST_F(RdmxPresetMapper, offOutputKeepsOnlyMuteAndInputType)
{
    auto preset = makePreset(1);
    TreeItem *out = output(*preset, 0);
    out->setChildData(u"inputtype", 16);
    out->setChildData(u"gain", 6.0);
    addEq(out, 300.0, 2.0);
    addEq(out->child(u"band-peaklimiter", 0), 80.0, 0.0);
    setFir(out, ramp(3));
    const QByteArray image = write(*preset);

    EXPECT_EQ(u16(image, firstOutputRecord + 48), 0x0001);
    EXPECT_EQ(quint8(image.at(firstOutputRecord + 50)), 16);
    EXPECT_EQ(u16(image, firstOutputRecord + 34), 0);
    EXPECT_EQ(u16(image, firstOutputRecord + 32), 0);
    const auto back = read(image);
    EXPECT_TRUE(value(*back, {"device", "output", 0, "mute"}).toBool());
    EXPECT_EQ(value(*back, {"device", "output", 0, "gain"}).toDouble(), -80.0);
    EXPECT_EQ(back->itemForAddress({"device", "output", 0, "inputtype"})->intValue(), 16);
    EXPECT_EQ(back->nChildren({"device", "output", 0}, QStringLiteral("eq")), 0);
    // The limiter keeps its one EQ, at the defaults.
    EXPECT_EQ(back->nChildren({"device", "output", 0, "band-peaklimiter", 0}, QStringLiteral("eq")),
              1);
    EXPECT_FALSE(
        value(*back, {"device", "output", 0, "band-peaklimiter", 0, "eq", 0, "active"}).toBool());
    // Its FIR slots were never written: zero taps, and the same image again.
    EXPECT_EQ(value(*back, {"device", "output", 0, "fir"}).value<QList<float>>(),
              QList<float>(3, 0.0f));
    EXPECT_EQ(write(*back), image);
}

TEST_F(RdmxPresetMapper, componentIndexIsStoredFromTwoModelIdsOn)
{
    for (const int nModels : {1, 2}) {
        SCOPED_TRACE(nModels);
        auto preset = makePreset(1);
        TreeItem *spec = device(*preset)->child(u"component-spec-mini", 0);
        spec->resizeChildArray(QStringLiteral("model-id"), nModels);
        spec->setChildData(u"component-idx", 5);
        const QByteArray image = write(*preset);
        const quint32 position = u32(image, deviceRecord + 32);
        EXPECT_EQ(quint8(image.at(int(position) + 67)), nModels);
        EXPECT_EQ(quint8(image.at(int(position) + 68)), nModels == 1 ? 0 : 5);
    }
}

TEST_F(RdmxPresetMapper, beamBlobUpTo4095Characters)
{
    auto preset = makePreset(1);
    device(*preset)->setChildData(u"beam-blob", QString(4095, u'b'));
    const QByteArray image = write(*preset);
    EXPECT_EQ(u16(image, deviceRecord + 40), 4096);
    EXPECT_EQ(value(*read(image), {"device", "beam-blob"}).toString(), QString(4095, u'b'));

    // Too long a blob fails the conversion rather than vanishing from it.
    device(*preset)->setChildData(u"beam-blob", QString(4096, u'b'));
    EXPECT_EQ(exportFailure(*preset), QStringLiteral("beamBlobLength 4097 exceeds max size 4096"));

    // Images that left the blob out carry length 0: an empty blob.
    QByteArray omitted = write(*makeFullPreset());
    put16(omitted, deviceRecord + 40, 0);
    EXPECT_EQ(value(*read(omitted), {"device", "beam-blob"}).toString(), QString());
}

TEST_F(RdmxPresetMapper, readsFileVersions1To5)
{
    auto preset = makePreset(2);
    TreeItem *d = device(*preset);
    d->setChildData(u"beam-blob", QString(511, u'q')); // the old fixed 512-byte field
    d->setChildData(u"filterset-id", QStringLiteral("fs"));
    d->child(u"component-spec-mini", 0)->setChildData(u"vendor-id", 3);
    for (int i = 0; i < 2; ++i) {
        for (const char *tag : {"band-peaklimiter", "band-rmslimiter"}) {
            for (int j = 0; j < 2; ++j)
                addEq(output(*preset, i)->child(QString::fromLatin1(tag), j), 70.0 + j, 0.0);
        }
    }
    const QByteArray current = write(*preset);

    for (quint32 version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        QByteArray image = current;
        Lzk::storeLe(image.data() + headerFileVersion, version);
        if (version == 1) {
            // No biquad counts yet: every band limiter has one.
            for (int i = 0; i < 2; ++i) {
                const int record = firstOutputRecord + 52 * i;
                for (const int block : {12, 16})
                    for (int j = 0; j < 2; ++j)
                        image[int(u32(image, record + block)) + 12 * j + 11] = 0;
            }
        }
        const auto back = read(image);
        EXPECT_EQ(value(*back, {"device", "beam-blob"}).toString(), QString(511, u'q'));
        EXPECT_EQ(value(*back, {"device", "filterset-id"}).toString(),
                  version >= 3 ? QStringLiteral("fs") : QString());
        EXPECT_EQ(value(*back, {"device", "component-spec-mini", "vendor-id"}).toInt(),
                  version >= 5 ? 3 : 255);
        EXPECT_EQ(
            back->nChildren({"device", "output", 1, "band-rmslimiter", 1}, QStringLiteral("eq")),
            1);
    }
}

TEST_F(RdmxPresetMapper, presetsTheImageCannotHoldAreRefusedBeforeWriting)
{
    const auto cloneLast = [](TreeItem *parent, const char *tag, int times) {
        for (int k = 0; k < times; ++k)
            parent->addChild(
                parent->childrenByXmlTag(QString::fromLatin1(tag)).last()->clone().release());
    };
    const struct
    {
        const char *what;
        std::function<void(DPreset &)> change;
        QString failure;
    } cases[] = {
        {"256 outputs",
         [](DPreset &p) { p.setNChildren({"device"}, QStringLiteral("output"), 256); },
         QStringLiteral("Number of outputs 256 outside 1 to 255")},
        {"65536 taps",
         [](DPreset &p) {
             setFir(input(p), ramp(1));
             setFir(output(p, 0), ramp(65535));
         },
         QStringLiteral("FIR taps of the preset (65536) exceed the image's maximum of 65535")},
        {"5 band limiter biquads",
         [&](DPreset &p) {
             TreeItem *limiter = output(p, 0)->child(u"band-peaklimiter", 0);
             addEq(limiter, 100.0, 0.0);
             cloneLast(limiter, "eq", 4);
         },
         QStringLiteral("Max number of biquads per \"band-peaklimiter\" (4) exceeded: 5")},
        {"third band limiter",
         [&](DPreset &p) { cloneLast(output(p, 0), "band-rmslimiter", 1); },
         QStringLiteral("Output 0 has 3 \"band-rmslimiter\" items, the image holds 2")},
        {"33 model ids",
         [&](DPreset &p) {
             TreeItem *spec = device(p)->child(u"component-spec-mini", 0);
             spec->resizeChildArray(QStringLiteral("model-id"), 32);
             cloneLast(spec, "model-id", 1);
         },
         QStringLiteral("Max number of components exceeded: 33 > 32")},
        {"24-character name",
         [](DPreset &p) { device(p)->setChildData(u"name", QString(24, u'n')); },
         QStringLiteral("Text of \"name\" does not fit into 24 bytes: 24 characters")},
        {"32-character filter-set id",
         [](DPreset &p) { device(p)->setChildData(u"filterset-id", QString(32, u'f')); },
         QStringLiteral("Text of \"filterset-id\" does not fit into 32 bytes: 32 characters")},
        {"illegal delay",
         [](DPreset &p) { output(p, 0)->setChildData(u"delay", 70000); },
         QStringLiteral("Value 70000 of \"delay\" does not fit into 16 bits")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto preset = makePreset(1);
        c.change(*preset);
        EXPECT_EQ(exportFailure(*preset), c.failure);
    }
}

TEST_F(RdmxPresetMapper, valuesTheItemAllowsAreClampedToTheirFieldWithAWarning)
{
    auto preset = makePreset(1);
    device(*preset)->setChildData(u"algorithm-id", 300);
    TreeItem *spec = device(*preset)->child(u"component-spec-mini", 0);
    spec->resizeChildArray(QStringLiteral("model-id"), 2); // component-idx stays -1
    ZkTest::LogCapture capture;
    const QByteArray image = write(*preset);
    EXPECT_EQ(quint8(image.at(deviceRecord + 53)), 255);
    EXPECT_EQ(quint8(image.at(int(u32(image, deviceRecord + 32)) + 68)), 0);
    ASSERT_EQ(capture.warnings().size(), 2);
    EXPECT_TRUE(capture.warnings().at(0).contains(QStringLiteral("\"algorithm-id\"")));
    EXPECT_TRUE(capture.warnings().at(1).contains(QStringLiteral("\"component-idx\"")));
}

TEST_F(RdmxPresetMapper, structuralFaultsOfAnImageFailTheImport)
{
    const QByteArray image = write(*makeFullPreset());
    const quint32 spec = u32(image, deviceRecord + 32);
    const quint32 peak = u32(image, firstOutputRecord + 12);
    const struct
    {
        const char *what;
        int offset;
        quint8 byte;
        QString failure;
    } cases[] = {
        {"33 model ids",
         int(spec) + 67,
         33,
         QStringLiteral("Max number of components exceeded: 33 > 32")},
        {"5 band limiter biquads",
         int(peak) + 11,
         5,
         QStringLiteral("Band limiter with 5 biquads, \"band-peaklimiter\" holds 4")},
        {"outputs past the image",
         deviceRecord + 11,
         0x7F,
         QStringLiteral("pointer<RdmxBin::tOutput> out of bounds")},
        {"no input", 56, 0, QStringLiteral("Failed to build tree.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray damaged = image;
        damaged[c.offset] = char(c.byte);
        EXPECT_EQ(importFailure(damaged), c.failure);
    }
}
