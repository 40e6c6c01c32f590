#include <base/binary/binaryerrors.h>
#include <base/binary/dsprecords.h>
#include <base/binary/jx/ixopresetmapper.h>
#include <base/core/littleendian.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <memory>
#include <tests/base/binary/hostileimages.h>
#include <tests/support/exceptionmessage.h>
#include <tests/testdata.h>

using Lzk::DPreset;
using Lzk::TreeItem;

namespace {

constexpr Lzk::PresetTypeId ixoType{250};

// Layout of the test definition: 1 input, 2 hardware inputs, 4 beam records, 3 mount angles,
// and always 8 output records.
constexpr int headerFlags = 50;
constexpr int headerOutputs = 57;
constexpr int headerUnits = 58;
constexpr int ixoDeviceRecord = 60;
constexpr int ixoOutputRecord0 = 124;
constexpr int beamArea = 2036;
constexpr int mountAngleArea = 2084;
constexpr int imageSize = 22812;

} // namespace

// The variant's definition ships with no resource; the tests carry a small one of their own.
class IxoPresetMapper : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Lzk::PresetDescriptionXmlReader reader;
        reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
        s_ixo = std::make_unique<Lzk::PresetDescription>(nullptr);
        reader.readDescription(testDataDir() + QStringLiteral("/ixo.zkx"), s_ixo.get());
    }
    static void TearDownTestSuite() { s_ixo.reset(); }

    static std::unique_ptr<DPreset> makePreset(int nOutputs)
    {
        auto preset = std::make_unique<DPreset>(s_ixo.get());
        preset->setPresetTypeId(ixoType);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        preset->deviceItem()->setChildData(u"name", QStringLiteral("Array left"));
        return preset;
    }

    // Every IXO field away from its default, so a field that is lost or swapped shows.
    static std::unique_ptr<DPreset> richPreset()
    {
        auto preset = makePreset(3);
        TreeItem *device = preset->deviceItem();
        device->setChildData(u"samplerate", 96000);
        device->setChildData(u"sls", 2);
        device->setChildData(u"algorithm-id", 9);
        device->setChildData(u"algorithm-version", 4);
        device->setChildData(u"n-units", 4);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("mount-angle"), 3);
        for (int k = 0; k < 3; ++k)
            device->child(u"mount-angle", k)->setData(1.5 * (k + 1));
        device->child(u"powerlimiter", 0)->setChildData(u"active", true);

        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("beam-parameter"), 2);
        for (int b = 0; b < 2; ++b) {
            TreeItem *beam = device->child(u"beam-parameter", b);
            beam->setChildData(u"nr", b + 1);
            beam->setChildData(u"beam-width", 40.0 + b);
            beam->setChildData(u"beam-tilt", -0.5 - b);
            beam->setChildData(u"beam-focus", 12.5);
            beam->setChildData(u"beam-ac", 17 + b);
            beam->setChildData(u"gain", -3.0);
            beam->setChildData(u"mute", b == 1);
        }

        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("xhardwareinput"), 2);
        TreeItem *hw = device->child(u"xhardwareinput", 1);
        hw->setChildData(u"inputtype", 7);
        hw->setChildData(u"stereo-channel", 2);
        hw->setChildData(u"active", true);
        hw->setChildData(u"gain", 4.5);

        TreeItem *input = device->child(u"input", 0);
        input->setChildData(u"gain", -6.5);
        input->setChildData(u"pilot-active", true);
        input->child(u"eq", 2)->setChildData(u"frequency", 250.0);

        TreeItem *out = device->child(u"output", 1);
        out->setChildData(u"name", QStringLiteral("Mid"));
        out->setChildData(u"gain", -12.0);
        out->setChildData(u"phase-inversion", true);
        out->setChildData(u"maxv", 2.29);
        out->setChildData(u"fir", QVariant::fromValue(QList<float>{0.5f, -0.25f}));
        TreeItem *eq = out->child(u"eq", 5);
        eq->setChildData(u"frequency", 3150.0);
        eq->setChildData(u"gain", -4.5);
        eq->setChildData(u"active", true);
        out->child(u"band-rmslimiter", 1)->setChildData(u"active", true);
        return preset;
    }

    static QByteArray toImage(const DPreset &preset)
    {
        return JxBin::IxoPresetBinaryFileMapper(s_ixo.get()).binaryFromPreset(preset);
    }
    static std::unique_ptr<DPreset> fromImage(const QByteArray &image)
    {
        return JxBin::IxoPresetBinaryFileMapper(s_ixo.get()).presetFromBinary(image);
    }
    template <typename T> static T at(const QByteArray &image, int offset)
    {
        return Lzk::loadLe<T>(image.constData() + offset);
    }

    static inline std::unique_ptr<Lzk::PresetDescription> s_ixo;
};

TEST_F(IxoPresetMapper, writesEightOutputRecordsBeamsMountAnglesAndUnits)
{
    const QByteArray image = toImage(*richPreset());
    ASSERT_EQ(image.size(), imageSize);
    EXPECT_EQ(at<quint8>(image, headerOutputs), 8);
    EXPECT_EQ(at<quint8>(image, headerUnits), 4);
    EXPECT_EQ(at<quint16>(image, headerFlags), 0x8000);
    EXPECT_EQ(at<quint32>(image, ixoDeviceRecord + 16), quint32(beamArea));
    EXPECT_EQ(at<quint32>(image, ixoDeviceRecord + 0), quint32(mountAngleArea));
    EXPECT_EQ(at<quint8>(image, ixoDeviceRecord + 31), 4); // beam records
    EXPECT_EQ(at<quint8>(image, ixoDeviceRecord + 32), 2); // sls

    // Only the three outputs the preset holds are marked; the others stay empty.
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        const bool present = at<quint16>(image, ixoOutputRecord0 + 32 * o + 28) & 0x8000;
        EXPECT_EQ(present, o < 3);
    }
    // No "extgain" in this tree: the field stays zero. Output gain and phase inversion are set.
    const int out1 = ixoOutputRecord0 + 32;
    EXPECT_EQ(at<quint16>(image, out1 + 20), 0);
    EXPECT_EQ(at<quint16>(image, out1 + 16), 680);
    EXPECT_TRUE(at<quint16>(image, out1 + 28) & 0x4000);

    EXPECT_EQ(at<quint16>(image, mountAngleArea + 0), 15);
    EXPECT_EQ(at<quint16>(image, mountAngleArea + 4), 45);

    // Beam 1: in use and muted, width 41 deg, tilt -1.5 deg as two's complement, focus, AC.
    const int beam1 = beamArea + 12;
    EXPECT_EQ(at<quint16>(image, beam1 + 0), 0x0003);
    EXPECT_EQ(at<quint16>(image, beam1 + 2), 410);
    EXPECT_EQ(at<quint16>(image, beam1 + 4), 0xFFF1);
    EXPECT_EQ(at<quint16>(image, beam1 + 6), 125);
    EXPECT_EQ(at<quint16>(image, beam1 + 8), 770);
    EXPECT_EQ(at<quint8>(image, beam1 + 10), 18);
    EXPECT_EQ(at<quint16>(image, beamArea + 24), 0); // unused record
}

TEST_F(IxoPresetMapper, roundTripKeepsEveryFieldAndTheBytes)
{
    const auto original = richPreset();
    const QByteArray image = toImage(*original);
    const auto read = fromImage(image);
    EXPECT_EQ(read->presetTypeId(), ixoType);

    const TreeItem *device = read->deviceItem();
    EXPECT_EQ(device->childData(u"sls", 0).toInt(), 2);
    EXPECT_EQ(device->childData(u"n-units", 0).toInt(), 4);
    ASSERT_EQ(device->childCountByXmlTag(u"mount-angle"), 3);
    EXPECT_DOUBLE_EQ(device->childData(u"mount-angle", 2).toDouble(), 4.5);
    ASSERT_EQ(device->childCountByXmlTag(u"beam-parameter"), 2);
    const TreeItem *beam = device->child(u"beam-parameter", 1);
    EXPECT_EQ(beam->childData(u"nr", 0).toInt(), 2);
    EXPECT_DOUBLE_EQ(beam->childData(u"beam-tilt", 0).toDouble(), -1.5);
    EXPECT_TRUE(beam->childData(u"mute", 0).toBool());
    EXPECT_EQ(device->child(u"xhardwareinput", 1)->childData(u"inputtype", 0).toInt(), 7);
    ASSERT_EQ(device->childCountByXmlTag(u"output"), 3);
    const TreeItem *out = device->child(u"output", 1);
    EXPECT_EQ(out->childData(u"name", 0).toString(), QStringLiteral("Mid"));
    EXPECT_DOUBLE_EQ(out->childData(u"gain", 0).toDouble(), -12.0);
    EXPECT_TRUE(out->childData(u"phase-inversion", 0).toBool());

    EXPECT_EQ(toImage(*read), image);
}

TEST_F(IxoPresetMapper, readsBackTheOutputEqsItWrites)
{
    const auto read = fromImage(toImage(*richPreset()));
    const TreeItem *eq = read->deviceItem()->child(u"output", 1)->child(u"eq", 5);
    EXPECT_DOUBLE_EQ(eq->childData(u"frequency", 0).toDouble(), 3150.0);
    EXPECT_DOUBLE_EQ(eq->childData(u"gain", 0).toDouble(), -4.5);
    EXPECT_TRUE(eq->childData(u"active", 0).toBool());
}

TEST_F(IxoPresetMapper, unusedBeamRecordsLeaveGapsInTheNumbers)
{
    auto preset = richPreset();
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("beam-parameter"), 3);
    QByteArray image = toImage(*preset);
    Lzk::storeLe<quint16>(image.data() + beamArea + 12, 0); // record 1 no longer in use

    const auto read = fromImage(image);
    const TreeItem *device = read->deviceItem();
    ASSERT_EQ(device->childCountByXmlTag(u"beam-parameter"), 2);
    EXPECT_EQ(device->child(u"beam-parameter", 0)->childData(u"nr", 0).toInt(), 1);
    EXPECT_EQ(device->child(u"beam-parameter", 1)->childData(u"nr", 0).toInt(), 3);
}

TEST_F(IxoPresetMapper, reciprocalFocusWinsOverFocus)
{
    auto preset = makePreset(1);
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("beam-parameter"), 1);
    TreeItem *beam = preset->deviceItem()->child(u"beam-parameter", 0);
    beam->setChildData(u"beam-focus", 12.5);
    beam->createChild(u"beam-reciprocal-focus")->setData(0.08);
    EXPECT_EQ(at<quint16>(toImage(*preset), beamArea + 6), 800);
}

TEST_F(IxoPresetMapper, unitCountDecidesTheMountAnglesRead)
{
    QByteArray image = toImage(*richPreset());
    const auto withUnits = [&](quint8 nUnits) {
        QByteArray bytes = image;
        bytes[headerUnits] = char(nUnits);
        return bytes;
    };
    EXPECT_EQ(fromImage(withUnits(1))->deviceItem()->childCountByXmlTag(u"mount-angle"), 0);
    const auto two = fromImage(withUnits(2));
    ASSERT_EQ(two->deviceItem()->childCountByXmlTag(u"mount-angle"), 1);
    EXPECT_DOUBLE_EQ(two->deviceItem()->childData(u"mount-angle", 0).toDouble(), 1.5);
    // No unit, or more angles than the definition allows, is no tree.
    for (const quint8 nUnits : {quint8(0), quint8(5)}) {
        SCOPED_TRACE(nUnits);
        EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(withUnits(nUnits)); }),
                  QStringLiteral("Failed to build tree."));
    }
}

TEST_F(IxoPresetMapper, refusesInvalidImagesAndLeavesNothingBehind)
{
    QByteArray image = toImage(*richPreset());
    image[headerFlags + 1] = 0;
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(image); }),
              QStringLiteral("File not valid"));
}

TEST_F(IxoPresetMapper, hostileImagesEndCleanly)
{
    const QByteArray image = toImage(*richPreset());
    // Header, records, beams and mount angles: where a changed byte changes structure.
    expectHostileImagesEndCleanly(
        image, mountAngleArea + 8, 1000, 132, [](const QByteArray &b) { fromImage(b); });
}
