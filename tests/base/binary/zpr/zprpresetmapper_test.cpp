#include "zprtestpresets.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/partialcrc.h>
#include <base/core/littleendian.h>

#include <bit>
#include <tests/support/logcapture.h>

using namespace ZprBin;
using Lzk::DPreset;
using Lzk::tBiquad;
using Lzk::TreeItem;

namespace {

class ZprMapper : public ZprDefinitions
{
protected:
    static QByteArray write(const DPreset &preset)
    {
        return PresetBinaryFileMapper(descriptionOf(preset.presetTypeId()))
            .binaryFromPreset(preset);
    }
    static std::unique_ptr<DPreset> read(const QByteArray &image, Lzk::PresetTypeId type)
    {
        return PresetBinaryFileMapper(descriptionOf(type)).presetFromBinary(image);
    }

    // A preset that sets most of what the image holds to something other than its default.
    static std::unique_ptr<DPreset> richPreset(Lzk::PresetTypeId type)
    {
        auto preset = makePreset(type);
        const bool module = type == zprPresetType;
        TreeItem *device = preset->deviceItem();
        resize(*preset, "input", module ? 3 : 2);
        resize(*preset, "output", module ? 3 : 6);
        device->setChildData(u"samplerate", 96000);
        device->setChildData(u"auto-pre-delay", false);
        device->setChildData(u"analog-gain", -12.5);
        device->setChildData(u"aes-gain", 3.0);
        device->setChildData(u"ultimo-gain", -1.0);
        device->setChildData(u"fallback-to-aes", true);
        // Reading gives "Custom" whatever the image holds.
        device->setChildData(u"xover-type", 4);
        if (module) {
            device->setChildData(u"gain", -6.0);
            resize(*preset, "stereo-link", 2);
            device->child(u"stereo-link", 1)->setData(true);
            resize(*preset, "hardwareoutput", 2);
            device->child(u"hardwareoutput", 0)->setChildData(u"output-map", 1);
            device->child(u"hardwareoutput", 1)->setChildData(u"phase-inversion", true);
        }
        TreeItem *in1 = input(*preset, 1);
        in1->setChildData(u"gain", 4.5);
        in1->setChildData(u"delay", 48);
        in1->setChildData(u"mute", true);
        in1->setChildData(u"phase-inversion", true);
        addEq(in1, 100.0, -3.0);
        addEq(in1, 2000.0, 2.0, true);

        for (int o = 0; o < 2; ++o) {
            TreeItem *out = output(*preset, o);
            out->setChildData(u"gain", -2.0 - o);
            out->setChildData(u"delay", 100);
            out->setChildData(u"post-fir-delay", 30);
            out->setChildData(u"measurement-id", 77);
            out->setChildData(u"impedance", 8.0);
            out->setChildData(u"maxv", 120.0);
            out->setChildData(u"maxw", 2000.0);
            out->setChildData(u"extgain", 32.0);
            out->setChildData(u"limiter-type", 2);
            out->setChildData(u"phase-inversion", o == 1);
            out->setChildData(u"ignoredbypowerlimiter", true);
            out->setChildData(u"fir", QVariant::fromValue(ramp(64 + o)));
            addEq(out, 80.0, 4.0);
            addEq(out, 3000.0, -2.5, true);
            addFilter(out, 4, true, false);
            addFilter(out, 2, false, true);
            TreeItem *xfir = out->child(u"crossover-fir", 0);
            xfir->setChildData(u"active", true);
            xfir->setChildData(u"use-optimizer", true);
            xfir->child(u"frequency", 1)->setData(1200.0);
            xfir->child(u"order", 1)->setData(4);
            xfir->setChildData(u"target-delay", 7.5);
            xfir->setChildData(u"equalize-measurement", 2);
            TreeItem *peak = out->child(u"band-peaklimiter", 1);
            peak->setChildData(u"threshold-vpk", 40.0);
            peak->setChildData(u"lookahead", false);
            out->child(u"band-rmslimiter", 0)->setChildData(u"powerthreshold", 500.0);
        }
        if (module)
            output(*preset, 1)->setChildData(u"is-special", true);
        return preset;
    }
};

} // namespace

TEST_F(ZprMapper, workedImageSizes)
{
    auto module = makePreset(zprPresetType);
    resize(*module, "input", 2);
    resize(*module, "output", 2);
    resize(*module, "hardwareoutput", 2);
    for (int o = 0; o < 2; ++o)
        output(*module, o)->setChildData(u"fir", QVariant::fromValue(ramp(512)));
    const QByteArray image = write(*module);
    EXPECT_EQ(image.size(), 5944);

    const File file(image);
    const Lzk::FileBlock header = file.fileBlock();
    EXPECT_EQ(header.size(), 5884u);
    EXPECT_EQ(header.presetTypeId(), zprPresetType);
    EXPECT_EQ(header.fileVersion(), 4u);
    EXPECT_EQ(header.flags(), Lzk::tFile::FileValidFlag);
    EXPECT_EQ(header.nLimiterOutput(), 4);
    EXPECT_EQ(header.partialCrc(), [&] {
        QByteArray covered = image.left(1848);
        Lzk::storeLe<quint16>(covered.data() + 44, 0);
        return Lzk::crc16CcittFalse(covered);
    }());
    // Each output's checksum covers its coefficients as stored, scrambled.
    const OutputBlock out1 = file.deviceBlock().output(1);
    EXPECT_EQ(out1.crcFir(), Lzk::crc16CcittFalse(image.mid(1848 + 2048, 2048)));
    QList<float> plain = out1.fir();
    Lzk::deobfuscate(plain);
    EXPECT_EQ(plain, ramp(512));

    auto wbrn2 = makePreset(wbrn2PresetType);
    EXPECT_EQ(write(*wbrn2).size(), 3892);
}

TEST_F(ZprMapper, roundTripsAreByteIdentical)
{
    for (const Lzk::PresetTypeId type : {zprPresetType, wbrn2PresetType}) {
        SCOPED_TRACE(Lzk::toInt(type));
        const auto preset = richPreset(type);
        const QByteArray first = write(*preset);
        const auto back = read(first, type);
        EXPECT_EQ(back->presetTypeId(), type);
        EXPECT_EQ(write(*back), first);

        const TreeItem *out1 = output(*back, 1);
        EXPECT_EQ(out1->childData(u"gain", 0).toDouble(), -3.0);
        EXPECT_EQ(out1->childData(u"fir", 0).value<QList<float>>(), ramp(65));
        EXPECT_EQ(out1->child(u"band-peaklimiter", 1)->childData(u"threshold-vpk", 0).toDouble(),
                  40.0);
        // Special EQs come first in the image, and so after reading.
        EXPECT_EQ(out1->child(u"eq", 0)->childData(u"frequency", 0).toDouble(), 3000.0);
        EXPECT_EQ(out1->childCountByXmlTag(u"filter"), 2);
        EXPECT_EQ(input(*back, 1)->childData(u"delay", 0).toInt(), 48);
        EXPECT_EQ(back->deviceItem()->childData(u"analog-gain", 0).toDouble(), -12.5);
    }
}

TEST_F(ZprMapper, deviceGainAndTargetSplReadBackAsWritten)
{
    auto preset = makePreset(zprPresetType);
    preset->deviceItem()->setChildData(u"gain", -6.0);
    output(*preset, 0)->child(u"crossover-fir", 0)->setChildData(u"target-spl", 100.0);
    const QByteArray image = write(*preset);
    const File file(image);
    EXPECT_EQ(file.deviceBlock().gain(), 740);
    // Whole dB: the shipped default 100 dB fits the byte.
    EXPECT_EQ(file.deviceBlock().output(0).crossoverFir().targetSplDb, 100);

    const auto back = read(image, zprPresetType);
    EXPECT_EQ(back->deviceItem()->childData(u"gain", 0).toDouble(), -6.0);
    EXPECT_EQ(output(*back, 0)->child(u"crossover-fir", 0)->childData(u"target-spl", 0).toDouble(),
              100.0);
}

TEST_F(ZprMapper, outputBiquadOrder)
{
    auto preset = makePreset(zprPresetType);
    TreeItem *out = output(*preset, 0);
    for (int i = 0; i < 18; ++i)
        addEq(out, 100.0 + i, 1.0, i == 5 || i == 10);
    addFilter(out, 2, false, true, 4); // special, inactive: reserves two sections
    addFilter(out, 4, true, false);    // active: its two designed sections
    addFilter(out, 3, false, false);   // inactive: record only
    const File file(write(*preset));
    const OutputBlock block = file.deviceBlock().output(0);

    const auto flags = [&](int i) { return block.biquad(i).flags; };
    EXPECT_EQ(block.biquad(0).frequency, 2 * 105);
    EXPECT_EQ(block.biquad(1).frequency, 2 * 110);
    EXPECT_EQ(flags(0) & 0xC001, 0xC001);
    EXPECT_EQ(flags(2), 0x8001);
    EXPECT_EQ(flags(3), 0x8001);
    EXPECT_EQ(block.biquad(4).frequency, 2 * 100);
    EXPECT_EQ(block.biquad(19).frequency, 2 * 117);
    EXPECT_EQ(flags(19) & 0xC001, 0xC000);
    for (int i : {20, 21}) {
        EXPECT_EQ(flags(i) & 0xF0FF, 0x9000) << i;
        EXPECT_NE(block.biquad(i).quality, 0u) << i;
    }
    EXPECT_EQ(flags(22), 0);
    EXPECT_EQ(block.filter(2).flags, Lzk::tFilter::ValidFlag);

    // Reading takes the EQs back and skips the sections.
    const auto back = read(file.bytes(), zprPresetType);
    EXPECT_EQ(output(*back, 0)->childCountByXmlTag(u"eq"), 18);
    EXPECT_EQ(output(*back, 0)->childCountByXmlTag(u"filter"), 3);
}

TEST_F(ZprMapper, refusesOutputsBeyondTheirBiquadsAndInputsBeyondTheirEqs)
{
    const struct
    {
        int eqs;
        QList<int> specialMaxOrders;
        bool fits;
    } cases[] = {
        {20, {10, 10}, true},     // 20 + 5 + 5
        {20, {10, 10, 6}, false}, // 20 + 5 + 5 + 3
        {20, {10, 10, 4}, true},  // exactly 32
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.specialMaxOrders.size());
        auto preset = makePreset(zprPresetType);
        TreeItem *out = output(*preset, 0);
        for (int i = 0; i < c.eqs; ++i)
            addEq(out, 1000.0, 0.0);
        for (int maxOrder : c.specialMaxOrders)
            addFilter(out, 2, true, true, maxOrder);
        if (c.fits)
            EXPECT_NO_THROW(write(*preset));
        else
            EXPECT_THROW(write(*preset), Lzk::TreeExportFailure);
    }

    // FIR lengths whose sum the 16-bit counter cannot hold are refused before any layout.
    auto firs = makePreset(zprPresetType);
    resize(*firs, "output", 2);
    output(*firs, 0)->setChildData(u"fir", QVariant::fromValue(ramp(40000)));
    output(*firs, 1)->setChildData(u"fir", QVariant::fromValue(ramp(25535)));
    EXPECT_NO_THROW(write(*firs));
    output(*firs, 1)->setChildData(u"fir", QVariant::fromValue(ramp(25536)));
    EXPECT_THROW(write(*firs), Lzk::TreeExportFailure);

    auto preset = makePreset(zprPresetType);
    TreeItem *in = input(*preset, 0);
    for (int i = 0; i < 20; ++i)
        addEq(in, 1000.0, 0.0);
    EXPECT_NO_THROW(write(*preset));
    // One more than the definition allows, as a tree built elsewhere might hold.
    in->addChild(in->child(u"eq", 0)->clone().release());
    EXPECT_THROW(write(*preset), Lzk::TreeExportFailure);
    EXPECT_THROW(write(*preset), Lzk::TreeExportFailure);
}

TEST_F(ZprMapper, virtualAndOffOutputs)
{
    auto preset = makePreset(zprPresetType);
    resize(*preset, "output", 3);
    output(*preset, 0)->setChildData(u"gain", 5.0);
    output(*preset, 1)->setChildData(u"virtual", true);
    TreeItem *off = output(*preset, 2);
    off->setChildData(u"inputtype", 16);
    off->setChildData(u"fir", QVariant::fromValue(ramp(32)));
    off->setChildData(u"gain", 3.0);
    const QByteArray image = write(*preset);
    const File file(image);
    ASSERT_EQ(file.fileBlock().nOutputs(), 2);
    EXPECT_EQ(file.deviceBlock().completeFirLength(), 0);
    EXPECT_EQ(file.deviceBlock().output(0).gain(), 850);
    const tOutput offRecord = file.deviceBlock().output(1).value();
    EXPECT_EQ(offRecord.status, tOutput::MuteFlag);
    EXPECT_EQ(offRecord.inputtype, 16);
    EXPECT_EQ(offRecord.firLength, 0);
    EXPECT_EQ(offRecord.gain, 0);

    const auto back = read(image, zprPresetType);
    ASSERT_EQ(Lzk::TreeItemAddressHelper::nOutputs(back.get()), 2);
    EXPECT_TRUE(output(*back, 1)->childData(u"mute", 0).toBool());
    EXPECT_EQ(output(*back, 1)->childInputType(0), 16);
}

TEST_F(ZprMapper, readerDerivesValues)
{
    auto preset = makePreset(zprPresetType);
    resize(*preset, "input", 8);
    TreeItem *out = output(*preset, 0);
    out->setChildData(u"delay", 100);
    out->setChildData(u"post-fir-delay", 30);
    out->setChildData(u"impedance", 8.0);
    out->child(u"band-peaklimiter", 0)->setChildData(u"threshold-vpk", 40.0);
    preset->deviceItem()->child(u"hardwareoutput", 0)->setChildData(u"output-map", -1);
    const QByteArray image = write(*preset);
    const File file(image);
    EXPECT_EQ(file.deviceBlock().output(0).bandPeaklimiter(0).powerthreshold(), 100);
    EXPECT_EQ(file.deviceBlock().hardwareoutput(0).outputMap, 255);

    const auto back = read(image, zprPresetType);
    const TreeItem *device = back->deviceItem();
    EXPECT_EQ(output(*back, 0)->childData(u"pre-fir-delay", 0).toInt(), 70);
    EXPECT_EQ(output(*back, 0)->child(u"band-peaklimiter", 0)->childData(u"threshold-vpk", 0),
              40.0);
    EXPECT_EQ(device->child(u"hardwareoutput", 0)->childData(u"output-map", 0).toInt(), -1);
    EXPECT_EQ(device->childData(u"xover-type", 0).toInt(), 4); // "Custom"
    EXPECT_EQ(device->childCountByXmlTag(u"stereo-link"), 7);

    resize(*preset, "input", 1);
    const auto single = read(write(*preset), zprPresetType);
    EXPECT_EQ(single->deviceItem()->childCountByXmlTag(u"stereo-link"), 0);
}

TEST_F(ZprMapper, valuesTheFieldCannotHold)
{
    auto preset = makePreset(zprPresetType);
    TreeItem *limiter = output(*preset, 0)->child(u"band-peaklimiter", 0);
    // Allowed by the item (up to 100000), beyond the 16-bit field: clamped, with a warning.
    limiter->setChildData(u"attack-rate", 100000.0);
    {
        ZkTest::LogCapture capture;
        const File file(write(*preset));
        EXPECT_EQ(file.deviceBlock().output(0).bandPeaklimiter(0).attackRate(), 65535);
        ASSERT_EQ(capture.warnings().size(), 1);
        EXPECT_TRUE(capture.warnings().first().contains(u"attack-rate"));
    }
    // Beyond what the item allows and the field holds: refused, never wrapped.
    limiter->setChildData(u"attack-rate", 200000.0);
    EXPECT_THROW(write(*preset), Lzk::TreeExportFailure);
}

TEST_F(ZprMapper, wbrn2TouchesOnlyItsOwnItems)
{
    auto preset = makePreset(wbrn2PresetType);
    // Its filters have no maximum order: a special one reserves sections for its order.
    addFilter(output(*preset, 0), 6, false, true);
    const QByteArray image = write(*preset);
    const File file(image);
    const OutputBlock block = file.deviceBlock().output(0);
    EXPECT_EQ(block.biquad(2).flags, 0x8001);
    EXPECT_EQ(block.biquad(3).flags, 0);
    EXPECT_EQ(file.deviceBlock().gain(), 0);

    const auto back = read(image, wbrn2PresetType);
    EXPECT_FALSE(back->deviceItem()->hasChild(u"stereo-link"));
    EXPECT_TRUE(output(*back, 0)->child(u"filter", 0)->childData(u"is-special", 0).toBool());
}
