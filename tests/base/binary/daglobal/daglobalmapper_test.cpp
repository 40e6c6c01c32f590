#include <base/binary/binaryerrors.h>
#include <base/binary/daglobal/daglobalmapper.h>
#include <base/binary/daglobal/daglobalspecs.h>
#include <base/binary/partialcrc.h>
#include <base/core/littleendian.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetcontext.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <gtest/gtest.h>

#include <QColor>

#include <tests/support/logcapture.h>
#include <tests/base/binary/hostileimages.h>
#include <tests/support/exceptionmessage.h>
#include <tests/base/presettree/shippeddescription.h>

using namespace DAGlobalBin;
using Lzk::DeviceSpecMini;
using Lzk::TreeItem;

namespace {

quint32 le32(const QByteArray &image, qsizetype offset)
{
    return Lzk::loadLe<quint32>(image.constData() + offset);
}

quint16 le16(const QByteArray &image, qsizetype offset)
{
    return Lzk::loadLe<quint16>(image.constData() + offset);
}

// A context that only knows its device.
class SpecContext final : public Lzk::PresetContext
{
public:
    explicit SpecContext(DeviceSpecMini spec)
        : m_spec(std::move(spec))
    {}
    QVariant readValue(const Lzk::TIAddr &) const override { return {}; }
    bool hasAddress(const Lzk::TIAddr &) const override { return false; }
    DeviceSpecMini deviceSpecMini() const override { return m_spec; }

private:
    DeviceSpecMini m_spec;
};

DeviceSpecMini spec(int vendor, int type, QList<quint16> models)
{
    return DeviceSpecMini(Lzk::VendorId(vendor), Lzk::DeviceTypeId(type), std::move(models));
}

} // namespace

TEST(DAGlobalPlatform, channelsAmpsAndHardwareFeaturesBySpec)
{
    struct Case
    {
        const char *name;
        DeviceSpecMini spec;
        int channels;
        int maxAmps;
        quint32 hwFeat;
    };
    const Case cases[] = {
        {"4A4C", Spec4A4C(), 4, 4, 1},
        {"JX104D", SpecJX104D(), 4, 4, 1},
        {"Vid31", SpecVid31Amp(), 4, 4, 1},
        {"4A8C", Spec4A8C(), 8, 8, 3},
        {"KT3", SpecKT3Prototype(), 8, 0, 3},
        {"Zarvo", SpecZarvo2025(), 10, 0, 31},
        {"type 177 model 3", spec(1, 177, {3}), 0, 0, 1},
        {"two model ids", spec(1, 176, {1, 1}), 0, 0, 1},
        {"vendor 4 on type 177", spec(4, 177, {1}), 0, 0, 1},
        {"undefined", DeviceSpecMini(), 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lzk::Amp2::nChannelsForDeviceSpec(c.spec), c.channels);
        EXPECT_EQ(Lzk::maxAmpCount(c.spec), c.maxAmps);
        EXPECT_EQ(defaultHwFeat(c.spec), c.hwFeat);
    }
}

class DAGlobalTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_description = readShippedDescription("dsp_amp_global.zkx").release();
    }
    static void TearDownTestSuite()
    {
        delete s_description;
        s_description = nullptr;
    }

    PresetBinaryFileMapper mapper() const { return PresetBinaryFileMapper(s_description); }

    // nOutputs outputs, nInputs inputs and nAmps amps on a device of the spec.
    static std::unique_ptr<Lzk::DPreset>
    preset(const DeviceSpecMini &deviceSpec, int nOutputs, int nInputs, int nAmps)
    {
        auto p = std::make_unique<Lzk::DPreset>(s_description);
        p->setPresetTypeId(Lzk::PresetTypeId{4001});
        if (!deviceSpec.isUndefined())
            p->setContext(std::make_shared<SpecContext>(deviceSpec));
        const Lzk::TIAddr device{"device"};
        p->setNChildren(device, QStringLiteral("output"), nOutputs);
        p->setNChildren(device, QStringLiteral("input"), nInputs);
        p->setNChildren(device, QStringLiteral("amp"), nAmps);
        for (int j = 0; j < nAmps; ++j) {
            TreeItem &amp = *p->deviceItem()->child(u"amp", j);
            amp.setChildData(u"amp-id", QStringLiteral("AMP-%1").arg(j));
            amp.setChildData(u"op-mode", j + 1);
        }
        return p;
    }

    static TreeItem &child(const Lzk::DPreset &p, QStringView tag, int i)
    {
        return *p.deviceItem()->child(tag, i);
    }

    static TreeItem &addEq(TreeItem &input, double frequencyHz)
    {
        TreeItem &eq = *input.createChild(u"eq");
        eq.setChildData(u"frequency", frequencyHz);
        eq.setChildData(u"gain", -2.5);
        eq.setChildData(u"quality", 2.0);
        eq.setChildData(u"eqtype", 6);
        eq.setChildData(u"active", true);
        return eq;
    }

    static inline Lzk::PresetDescription *s_description = nullptr;
};

TEST_F(DAGlobalTest, schemerPositions)
{
    const AddressSchemer four(*s_description, 4, 4, 2, 4);
    EXPECT_EQ(four.posInputBlock(), 100u);
    EXPECT_EQ(four.posOutputBlock(), 244u);
    EXPECT_EQ(four.posAmpBlock(), 324u);
    EXPECT_EQ(four.posInputSpeakerPresetRefBlock(0), 468u);
    EXPECT_EQ(four.posInputSpeakerPresetRefBlock(3), 468u + 156u);
    EXPECT_EQ(four.posInputBiquadBlock(0), 676u);
    EXPECT_EQ(four.posInputBiquadBlock(2), 676u + 576u);
    EXPECT_EQ(four.posNameBlock(), 1828u);
    EXPECT_EQ(four.posInputName(0), 1852u);
    EXPECT_EQ(four.posInputName(3), 1852u + 72u);
    EXPECT_EQ(four.size(), 1948u);
    EXPECT_EQ(four.partialCrcLength(), 1948u);
    EXPECT_EQ(four.nBiquadsInput(), 24);

    const AddressSchemer ten(*s_description, 10, 10, 0, 0);
    EXPECT_EQ(ten.size(), 4324u);
    EXPECT_EQ(ten.posAmpBlock(), ten.posInputSpeakerPresetRefBlock(0));
}

TEST_F(DAGlobalTest, imageOfFourOutputsAndTwoAmps)
{
    const auto p = preset(SpecJX104D(), 4, 4, 2);
    const QByteArray image = mapper().binaryFromPreset(*p);
    ASSERT_EQ(image.size(), 1948);
    EXPECT_EQ(le32(image, 4), 1948u - 60u);
    EXPECT_EQ(le32(image, 8), 0u);     // file version
    EXPECT_EQ(le32(image, 16), 1828u); // name block
    EXPECT_EQ(le32(image, 20), 0u);
    EXPECT_EQ(le32(image, 24), 60u);
    EXPECT_EQ(le32(image, 28), 4001u);
    EXPECT_EQ(le16(image, 50), 0x8000);
    const QByteArray counts
        = image.mid(52, 8); // biquads in/out, limiters in/out, in, out, units, hw
    EXPECT_EQ(counts, QByteArray::fromHex("1800000004040100"));
    EXPECT_EQ(quint8(image[60 + 37]), 2); // nAmps
    EXPECT_EQ(image.mid(324, 36).left(6), QByteArray("AMP-0\0", 6));
    EXPECT_EQ(quint8(image[324 + 36 + 32]), 2); // op-mode of the second
    EXPECT_EQ(image.mid(324 + 72, 72), QByteArray(72, '\0'));

    QByteArray covered = image;
    covered[44] = covered[45] = 0;
    EXPECT_EQ(le16(image, 44), Lzk::crc16CcittFalse(covered));
}

TEST_F(DAGlobalTest, ampsAreBoundByTheSpec)
{
    struct Case
    {
        const char *name;
        DeviceSpecMini spec;
        int nAmps;
        int written;
    };
    const Case cases[] = {
        {"six on four slots", SpecJX104D(), 6, 4},
        {"built-in amplifier", SpecZarvo2025(), 3, 0},
        {"KT3", SpecKT3Prototype(), 2, 0},
        {"no context", DeviceSpecMini(), 2, 0},
        {"eight on 4A8C", Spec4A8C(), 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = preset(c.spec, 4, 2, c.nAmps);
        const QByteArray image = mapper().binaryFromPreset(*p);
        EXPECT_EQ(quint8(image[60 + 37]), c.written);
        const auto read = mapper().presetFromBinary(image);
        ASSERT_EQ(read->deviceItem()->childCountByXmlTag(u"amp"), c.written);
        for (int j = 0; j < c.written; ++j)
            EXPECT_EQ(child(*read, u"amp", j).childData(u"amp-id", 0),
                      QStringLiteral("AMP-%1").arg(j));
    }
}

TEST_F(DAGlobalTest, inUseFollowsTheOutputsInputRefs)
{
    const auto p = preset(Spec4A4C(), 4, 4, 0);
    const int refs[] = {0, 0, 2, 255};
    for (int i = 0; i < 4; ++i)
        child(*p, u"output", i).setChildData(u"input-ref", refs[i]);
    const File file(mapper().binaryFromPreset(*p));
    const bool inUse[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(file.deviceBlock().input(i).isValid());
        EXPECT_EQ(file.deviceBlock().input(i).isInUse(), inUse[i]);
    }
}

TEST_F(DAGlobalTest, eqSlotsAndInvalidInputRecords)
{
    const auto p = preset(Spec4A4C(), 3, 3, 0);
    // EQs fill slots 0, 1, 2 in item order whatever lies between them.
    TreeItem &input0 = child(*p, u"input", 0);
    addEq(input0, 100.0);
    addEq(input0, 200.0);
    addEq(input0, 300.0);
    child(*p, u"input", 2).setChildData(u"name", QStringLiteral("Third"));
    for (int i = 0; i < 3; ++i)
        child(*p, u"output", i).setChildData(u"input-ref", 2 - i);
    QByteArray image = mapper().binaryFromPreset(*p);
    File file(image);
    const InputBlock block0 = file.deviceBlock().input(0);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(Lzk::loadRecord<Lzk::tBiquad>(block0.rawBiquad(k)).flags, 0xC000) << k;
    EXPECT_EQ(Lzk::loadRecord<Lzk::tBiquad>(block0.rawBiquad(3)), Lzk::tBiquad{});

    // Slot 1 marked used but not as an EQ; input record 1 not valid.
    Lzk::storeLe<quint16>(block0.rawBiquad(1) + 4, 0x8000);
    const qsizetype status1 = 100 + 36 + 30;
    image = file.bytes();
    image[status1] = char(quint8(image[status1]) & ~0x01);
    const auto read = mapper().presetFromBinary(image);
    ASSERT_EQ(read->deviceItem()->childCountByXmlTag(u"input"), 2);
    EXPECT_EQ(child(*read, u"input", 0).childCountByXmlTag(u"eq"), 2);
    EXPECT_DOUBLE_EQ(
        child(*read, u"input", 0).child(u"eq", 1)->childData(u"frequency", 0).toDouble(), 300.0);
    EXPECT_EQ(child(*read, u"input", 1).childData(u"name", 0), QStringLiteral("Third"));
    // Output references are copied as stored, not renumbered.
    EXPECT_EQ(child(*read, u"output", 0).childData(u"input-ref", 0).toInt(), 2);
}

TEST_F(DAGlobalTest, presetImagePresetImageIsByteIdentical)
{
    const auto p = preset(Spec4A8C(), 5, 4, 3);
    TreeItem &device = *p->deviceItem();
    device.setChildData(u"name", QString(22, u'N'));
    device.setChildData(u"analog-gain", -12.5);
    device.setChildData(u"aes-gain", 6.0);
    device.setChildData(u"ultimo-gain", -100.0);
    device.setChildData(u"samplerate", QStringLiteral("192000"));
    device.setChildData(u"fallback-to-aes", true);
    for (int i = 0; i < 4; ++i) {
        TreeItem &input = child(*p, u"input", i);
        input.setChildData(u"name", QStringLiteral("Input %1").arg(i));
        input.setChildData(u"colour", QColor(10 * i, 200, 30));
        input.setChildData(u"gain", -3.5 * i);
        input.setChildData(u"delay192", 1000 * i + 7);
        input.setChildData(u"inputtype", 3 + i);
        input.setChildData(u"mute", i == 1);
        input.setChildData(u"bypass-delay", i == 2);
        input.setChildData(u"bypass-eq", i == 3);
        input.setChildData(u"phase-inversion", i == 0);
        TreeItem &ref = *input.child(u"speaker-preset-ref", 0);
        ref.setChildData(u"product-line-id", QStringLiteral("PL%1").arg(i));
        ref.setChildData(u"speaker-component-id", QString(15, u'c'));
        ref.setChildData(u"preset-id", QStringLiteral("P"));
        for (int k = 0; k <= i; ++k)
            addEq(input, 50.0 * (k + 1));
    }
    for (int i = 0; i < 5; ++i) {
        TreeItem &output = child(*p, u"output", i);
        output.setChildData(u"input-ref", i % 4);
        output.setChildData(u"speaker-component-channel-id", i);
        output.setChildData(u"amp-ref", i % 3);
        output.setChildData(u"amp-channel", 8 - i);
        output.setChildData(u"mute", i == 4);
    }
    const QByteArray first = mapper().binaryFromPreset(*p);
    const auto read = mapper().presetFromBinary(first);
    EXPECT_EQ(read->presetTypeId(), Lzk::PresetTypeId{4001});
    read->setContext(p->context());
    EXPECT_EQ(mapper().binaryFromPreset(*read), first);

    const TreeItem &input2 = child(*read, u"input", 2);
    EXPECT_EQ(input2.childData(u"colour", 0).value<QColor>(), QColor(20, 200, 30));
    EXPECT_EQ(input2.childData(u"delay192", 0).toInt(), 2007);
    EXPECT_EQ(input2.childCountByXmlTag(u"eq"), 3);
    EXPECT_TRUE(input2.childData(u"bypass-delay", 0).toBool());
    EXPECT_EQ(input2.child(u"speaker-preset-ref", 0)->childData(u"speaker-component-id", 0),
              QString(15, u'c'));
    EXPECT_EQ(child(*read, u"output", 3).childData(u"amp-channel", 0).toInt(), 5);
    EXPECT_EQ(read->deviceItem()->childData(u"samplerate", 0), QStringLiteral("192000"));
    EXPECT_DOUBLE_EQ(read->deviceItem()->childData(u"analog-gain", 0).toDouble(), -12.5);
}

TEST_F(DAGlobalTest, presetsTheImageCannotHoldAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(Lzk::DPreset &)> change;
        const char *message;
    };
    const Case cases[] = {
        // Surplus inputs would land on the output records.
        {"more inputs than outputs",
         [](Lzk::DPreset &p) { p.setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("input"), 3); },
         "More inputs (3) than outputs (2) do not fit into the image"},
        {"25 EQs on one input",
         [](Lzk::DPreset &p) {
             TreeItem &input = child(p, u"input", 0);
             for (int k = 0; k < 24; ++k)
                 addEq(input, 100.0 + k);
             input.addChild(
                 new TreeItem(input.description()->childDescriptionByXmlTag(u"eq"), true, nullptr));
         },
         "Max number of biquads per input (24) exceeded: 25"},
        {"name of 24 characters",
         [](Lzk::DPreset &p) { p.deviceItem()->setChildData(u"name", QString(24, u'n')); },
         "Text of \"name\" does not fit into 24 bytes: 24 characters"},
        {"amp id of 32 characters",
         [](Lzk::DPreset &p) { child(p, u"amp", 0).setChildData(u"amp-id", QString(32, u'a')); },
         "Text of \"amp-id\" does not fit into 32 bytes: 32 characters"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = preset(Spec4A4C(), 2, 2, 1);
        c.change(*p);
        EXPECT_EQ(ZkTest::messageOf<Lzk::TreeExportFailure>([&] { mapper().binaryFromPreset(*p); }),
                  QString::fromLatin1(c.message));
    }
}

TEST_F(DAGlobalTest, soloIsSkippedSilently)
{
    const auto p = preset(Spec4A4C(), 1, 1, 0);
    TreeItem &output = child(*p, u"output", 0);
    output.addChild(
        new TreeItem(output.description()->childDescriptionByXmlTag(u"solo"), true, nullptr));
    ZkTest::LogCapture capture;
    mapper().binaryFromPreset(*p);
    EXPECT_TRUE(capture.warnings().isEmpty()) << capture.warnings().join(u'\n').toStdString();
}

TEST_F(DAGlobalTest, recordsOutsideTheImageAreRefused)
{
    const QByteArray image = mapper().binaryFromPreset(*preset(Spec4A4C(), 2, 2, 1));
    const auto size = quint32(image.size());
    expectPlantedPositionsRefused(
        image,
        {
            {60 + 0, size - 23, "arrayPointer<char> out of bounds"},
            {60 + 4, size, "pointer<DAGlobalBin::tInput> out of bounds"},
            {60 + 8, 0xFFFFFFFFu, "pointer<DAGlobalBin::tOutput> out of bounds"},
            {60 + 12, size - 35, "pointer<Lzk::tAmp> out of bounds"},
            {100 + 4, size, "pointer<Lzk::tSpeakerPresetRef> out of bounds"},
            {100 + 8, size, "pointer<Lzk::tBiquad> out of bounds"},
        },
        [&](const QByteArray &bytes) { mapper().presetFromBinary(bytes); });
}

TEST_F(DAGlobalTest, renamingRewritesTheNameAlone)
{
    const QByteArray image = mapper().binaryFromPreset(*preset(Spec4A4C(), 1, 1, 0));
    const QByteArray renamed = mapper().patchPresetName(image, QStringLiteral("Front Fill"));
    EXPECT_EQ(le16(renamed, 44), le16(image, 44)); // the checksum stays as it was
    const qsizetype name = le32(image, 16);
    EXPECT_EQ(renamed.left(name), image.left(name));
    EXPECT_EQ(renamed.mid(name + 24), image.mid(name + 24));
    EXPECT_EQ(mapper().presetFromBinary(renamed)->deviceItem()->childData(u"name", 0),
              QStringLiteral("Front Fill"));
}

TEST_F(DAGlobalTest, hostileImagesEndInAPresetOrImportFailure)
{
    const auto p = preset(Spec4A4C(), 2, 2, 2);
    addEq(child(*p, u"input", 1), 440.0);
    const QByteArray image = mapper().binaryFromPreset(*p);
    const auto m = mapper();
    expectHostileImagesEndCleanly(
        image, image.size(), 3000, 4001u, [&](const QByteArray &b) { m.presetFromBinary(b); });
}
