#include "../../presettree/shippeddescription.h"
#include <tests/support/logcapture.h>
#include <tests/support/exceptionmessage.h>

#include <base/binary/binaryerrors.h>
#include <base/binary/daamp/daampaddressschemer.h>
#include <base/binary/daamp/daamppresetbinaryfilemapper.h>
#include <base/binary/genericbinaryfile.h>
#include <base/core/littleendian.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QRandomGenerator>

using namespace Lzk;
using DAAmpBin::AddressSchemer;
using DAAmpBin::PresetBinaryFileMapper;

namespace {

struct ModeShape
{
    int nInputs = 1;
    int nOutputs = 1;
};

class DAAmpImage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_description = readShippedDescription("dsp_amp_amp.zkx").release();
    }
    static void TearDownTestSuite()
    {
        delete s_description;
        s_description = nullptr;
    }
    // Readers and resizes drop items with deleteLater.
    ~DAAmpImage() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Every value differs from its default and from its neighbours, so a field written to the
    // wrong record or read from the wrong offset shows.
    std::unique_ptr<DPreset> makePreset(const QList<ModeShape> &modes, int nSupplies) const
    {
        auto preset = m_mapper.createDevicePreset();
        preset->setPresetTypeId(PresetTypes::DaAmp);
        TreeItem *device = preset->deviceItem();
        device->setChildData(u"name", QStringLiteral("Amp Def"));
        device->setChildData(u"amp-id", QStringLiteral("AMP-4X-2000"));
        preset->setNChildren(TIAddr{"device"}, "operation-mode", int(modes.size()));
        preset->setNChildren(TIAddr{"device"}, "power-supply", nSupplies);
        for (int m = 0; m < modes.size(); ++m) {
            const TIAddr modeAddress{"device", "operation-mode", m};
            TreeItem *mode = device->child(u"operation-mode", m);
            mode->setChildData(u"amp-mode-id", QStringLiteral("MODE%1").arg(m));
            preset->setNChildren(modeAddress, "input", modes.at(m).nInputs);
            preset->setNChildren(modeAddress, "output", modes.at(m).nOutputs);
            for (int i = 0; i < modes.at(m).nInputs; ++i) {
                TreeItem *input = mode->child(u"input", i);
                input->setChildData(u"channel-tag", QStringLiteral("I%1").arg(i));
                input->setChildData(u"sensitivity", 1.25 + m + i);
                input->setChildData(u"output-ref", (i + 1) % 9);
                input->setChildData(u"power-supply-ref", (m + i) % 9);
                input->setChildData(u"phase-inversion", i % 2 == 1);
            }
            for (int o = 0; o < modes.at(m).nOutputs; ++o) {
                TreeItem *output = mode->child(u"output", o);
                output->setChildData(u"channel-tag", QStringLiteral("OUT%1").arg(o));
                output->setChildData(u"max-v-peak", 100.5 + m + o);
                output->setChildData(u"max-a-peak", 20.3 + o);
                output->setChildData(u"extgain", 26.5 + m);
                preset->setNChildren(
                    modeAddress.child("output", o), "power-characteristic", 1 + (m + o) % 3);
                for (int k = 0; k < 1 + (m + o) % 3; ++k) {
                    TreeItem *pc = output->child(u"power-characteristic", k);
                    pc->setChildData(u"impedance", 2.0 * (k + 1) + 0.25);
                    pc->setChildData(u"maxw", 1000.0 + 100 * k + o);
                }
            }
        }
        for (int p = 0; p < nSupplies; ++p) {
            TreeItem *supply = device->child(u"power-supply", p);
            supply->setChildData(u"maxw", 3000.0 + p);
            TreeItem *limiter = supply->child(u"powerlimiter", 0);
            limiter->setChildData(u"timeconstant", 20.0 + p);
            limiter->setChildData(u"powerthreshold", 2500.0 + p);
            limiter->setChildData(u"shut-down-temperature", 95.0);
            limiter->setChildData(u"start-temp-lim-temperature", 80.0 + p);
            limiter->setChildData(u"active", true);
            limiter->setChildData(u"temp-mon-active", p % 2 == 0);
        }
        return preset;
    }

    static quint16 u16(const QByteArray &image, int offset)
    {
        return loadLe<quint16>(image.constData() + offset);
    }
    static quint32 u32(const QByteArray &image, int offset)
    {
        return loadLe<quint32>(image.constData() + offset);
    }

    static inline PresetDescription *s_description = nullptr;
    PresetBinaryFileMapper m_mapper{s_description};
};

TEST_F(DAAmpImage, schemerPlacesBlocksOfTheWorkedExamples)
{
    struct Case
    {
        quint8 modes, supplies, inputs, outputs;
        quint32 supplyPos, inputPos, outputPos, limiterPos, characteristicPos, namePos, size;
    };
    const Case cases[] = {
        {1, 1, 2, 2, 120, 128, 160, 208, 224, 352, 424},
        {4, 2, 4, 4, 192, 208, 464, 848, 880, 1904, 2024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const AddressSchemer s(*s_description, c.modes, c.supplies, c.inputs, c.outputs);
        EXPECT_EQ(s.nPowerCharacteristics(), 8);
        EXPECT_EQ(s.posOperationModeBlock(), 96u);
        EXPECT_EQ(s.posPowerSupplyBlock(), c.supplyPos);
        EXPECT_EQ(s.posInputBlock(0, 0), c.inputPos);
        EXPECT_EQ(s.posOutputBlock(0, 0), c.outputPos);
        EXPECT_EQ(s.posPowerSupplyPowerlimiterBlock(0), c.limiterPos);
        EXPECT_EQ(s.posOutputPowerCharacteristicBlock(0), c.characteristicPos);
        EXPECT_EQ(s.posDeviceNameBlock(), c.namePos);
        EXPECT_EQ(s.posNameBlock(), c.namePos);
        EXPECT_EQ(s.posDeviceAmpIdBlock(), c.namePos + 24);
        EXPECT_EQ(s.posOperationModeAmpModeIdBlock(0), c.namePos + 56);
        EXPECT_EQ(s.size(), c.size);
        EXPECT_EQ(s.size(),
                  152u + 40 * c.modes + 24 * c.supplies + 16 * c.modes * c.inputs
                      + 88 * c.modes * c.outputs);
    }
    const AddressSchemer wide(*s_description, 4, 2, 4, 4);
    EXPECT_EQ(wide.posInputBlock(2, 0), 336u);
    EXPECT_EQ(wide.posOutputBlock(2, 0), 656u);
    // Output 0 of mode 32 of forty eight-output modes is global output 256, not output 0.
    const AddressSchemer many(*s_description, 40, 1, 1, 8);
    EXPECT_EQ(many.posOutputPowerCharacteristicBlock(256)
                  - many.posOutputPowerCharacteristicBlock(0),
              256u * 64);
}

TEST_F(DAAmpImage, smallPresetGivesTheWorkedImage)
{
    const auto preset = makePreset({{2, 2}}, 1);
    const QByteArray image = m_mapper.binaryFromPreset(*preset);
    ASSERT_EQ(image.size(), 424);
    EXPECT_EQ(u32(image, 4), 424u - 60); // size after the header
    EXPECT_EQ(u32(image, 8), 0u);        // file version
    EXPECT_EQ(u32(image, 16), 352u);     // name block
    EXPECT_EQ(u32(image, 20), 0u);       // group block
    EXPECT_EQ(u32(image, 24), 60u);      // device block
    EXPECT_EQ(u32(image, 28), 4002u);    // preset type
    EXPECT_EQ(u16(image, 44), 0xFFFF);   // CRC over nothing
    EXPECT_EQ(u16(image, 48), 0u);       // reserved count
    EXPECT_EQ(u16(image, 50), 0x8000);   // valid
    EXPECT_EQ(image.mid(52, 8), QByteArray::fromHex("0000010002020100"));
    // Device record positions, then the first input and output records.
    EXPECT_EQ(u32(image, 60), 352u);
    EXPECT_EQ(u32(image, 64), 376u);
    EXPECT_EQ(u32(image, 68), 96u);
    EXPECT_EQ(u32(image, 72), 120u);
    EXPECT_EQ(u32(image, 96), 128u);
    EXPECT_EQ(u32(image, 100), 160u);
    EXPECT_EQ(u32(image, 112), 408u);
    EXPECT_EQ(u32(image, 120), 208u);
    EXPECT_EQ(image.mid(128, 16), QByteArray::fromHex("49300000000000007d00010001000000"));
    EXPECT_EQ(image.mid(144 + 10, 2), QByteArray::fromHex("0300")); // valid, phase inverted
    EXPECT_EQ(u32(image, 164), 224u);
    EXPECT_EQ(u32(image, 188), 224u + 64);
    EXPECT_EQ(image.mid(176, 8), QByteArray::fromHex("4227cb0009010100"));
    EXPECT_EQ(image.mid(224, 8), QByteArray::fromHex("0080e100e8030000")); // 2.25 ohm, 1000 W
    EXPECT_EQ(image.mid(224 + 8, 8), QByteArray(8, '\0'));
    EXPECT_EQ(image.mid(352, 8), QByteArray("Amp Def\0", 8));
    EXPECT_EQ(image.mid(408, 16), QByteArray("MODE0").leftJustified(16, '\0'));
}

TEST_F(DAAmpImage, roundTripKeepsEveryValueAndBytes)
{
    const auto preset = makePreset({{1, 2}, {3, 1}, {2, 3}}, 3);
    const QByteArray image = m_mapper.binaryFromPreset(*preset);
    const auto back = m_mapper.presetFromBinary(image);
    EXPECT_EQ(back->presetTypeId(), PresetTypes::DaAmp);
    EXPECT_EQ(m_mapper.binaryFromPreset(*back), image);

    const TreeItem *a = preset->deviceItem();
    const TreeItem *b = back->deviceItem();
    for (const char16_t *tag : {u"name", u"amp-id"})
        EXPECT_EQ(b->childData(QStringView(tag), 0), a->childData(QStringView(tag), 0));
    ASSERT_EQ(b->childCountByXmlTag(u"operation-mode"), 3);
    ASSERT_EQ(b->childCountByXmlTag(u"power-supply"), 3);
    // Children of one tag in order; readers may order different tags differently.
    auto sameLeaves = [](const TreeItem *x, const TreeItem *y, auto &self) -> void {
        ASSERT_EQ(x->children().size(), y->children().size()) << x->xmlTag().toStdString();
        for (const TreeItem *cx : x->children()) {
            SCOPED_TRACE(cx->addressInPreset().toString().toStdString());
            const TreeItem *cy = y->childOrNull(cx->xmlTag(), cx->position());
            ASSERT_NE(cy, nullptr);
            if (cx->children().isEmpty())
                EXPECT_TRUE(cy->valueEquals(cx->value())) << cy->value().toString().toStdString();
            else
                self(cx, cy, self);
        }
    };
    sameLeaves(a, b, sameLeaves);
}

TEST_F(DAAmpImage, modesOwnRecordsOfTheWidestMode)
{
    const auto preset = makePreset({{1, 1}, {3, 1}}, 1);
    const QByteArray image = m_mapper.binaryFromPreset(*preset);
    const AddressSchemer s(*s_description, 2, 1, 3, 1);
    EXPECT_EQ(image.at(52 + 4), 3); // inputs per mode
    auto inputValid
        = [&](int record) { return u16(image, s.posInputBlock(0, 0) + 16 * record + 10) & 1; };
    EXPECT_EQ(inputValid(0), 1);
    EXPECT_EQ(inputValid(1), 0);
    EXPECT_EQ(inputValid(2), 0);
    for (int r = 3; r < 6; ++r)
        EXPECT_EQ(inputValid(r), 1) << r;
    const auto back = m_mapper.presetFromBinary(image);
    EXPECT_EQ(back->deviceItem()->child(u"operation-mode", 0)->childCountByXmlTag(u"input"), 1);
    EXPECT_EQ(back->deviceItem()->child(u"operation-mode", 1)->childCountByXmlTag(u"input"), 3);
}

TEST_F(DAAmpImage, firstInvalidRecordEndsEachList)
{
    const auto preset = makePreset({{2, 1}}, 1);
    preset->setNChildren(TIAddr{"device", "operation-mode", "output"}, "power-characteristic", 3);
    QByteArray image = m_mapper.binaryFromPreset(*preset);
    const AddressSchemer s(*s_description, 1, 1, 2, 1);
    // Characteristics 0 to 2 marked, 3 to 7 left zero.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(u16(image, s.posOutputPowerCharacteristicBlock(0) + 8 * k), k < 3 ? 0x8000 : 0)
            << k;
    auto back = m_mapper.presetFromBinary(image);
    const TreeItem *mode = back->deviceItem()->child(u"operation-mode", 0);
    EXPECT_EQ(mode->child(u"output", 0)->childCountByXmlTag(u"power-characteristic"), 3);

    image[s.posInputBlock(0, 0) + 10] = 0; // input 0 invalid, input 1 still valid
    back = m_mapper.presetFromBinary(image);
    EXPECT_EQ(back->deviceItem()->child(u"operation-mode", 0)->childCountByXmlTag(u"input"), 0);
}

TEST_F(DAAmpImage, channelTagsUseAllFourBytes)
{
    auto preset = makePreset({{1, 1}}, 1);
    TreeItem *mode = preset->deviceItem()->child(u"operation-mode", 0);
    mode->child(u"input", 0)->setChildData(u"channel-tag", QStringLiteral("ABCD"));
    mode->child(u"output", 0)->setChildData(u"channel-tag", QStringLiteral("Z"));
    const QByteArray image = m_mapper.binaryFromPreset(*preset);
    const AddressSchemer s(*s_description, 1, 1, 1, 1);
    EXPECT_EQ(image.mid(s.posInputBlock(0, 0), 4), QByteArray("ABCD"));
    EXPECT_EQ(image.mid(s.posOutputBlock(0, 0), 4), QByteArray("Z\0\0\0", 4));
    const auto back = m_mapper.presetFromBinary(image);
    const TreeItem *backMode = back->deviceItem()->child(u"operation-mode", 0);
    EXPECT_EQ(backMode->child(u"input", 0)->childData(u"channel-tag", 0).toString(), "ABCD");
    EXPECT_EQ(backMode->child(u"output", 0)->childData(u"channel-tag", 0).toString(), "Z");

    // Texts that would lose characters or their terminating zero are refused whole.
    mode->child(u"input", 0)->setChildData(u"channel-tag", QStringLiteral("ABCDE"));
    EXPECT_THROW(m_mapper.binaryFromPreset(*preset), TreeExportFailure);
    mode->child(u"input", 0)->setChildData(u"channel-tag", QStringLiteral("A"));
    mode->setChildData(u"amp-mode-id", QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(ZkTest::messageOf<TreeExportFailure>([&] { m_mapper.binaryFromPreset(*preset); }),
              "Amp mode id \"0123456789ABCDEF\" is longer than 15 characters");
}

TEST_F(DAAmpImage, voltageLimitBeyondItsFieldIsClampedWithAWarning)
{
    auto preset = makePreset({{1, 1}}, 1);
    preset->deviceItem()
        ->child(u"operation-mode", 0)
        ->child(u"output", 0)
        ->setChildData(u"max-v-peak", 1000.0);
    ZkTest::LogCapture capture;
    const QByteArray image = m_mapper.binaryFromPreset(*preset);
    const AddressSchemer s(*s_description, 1, 1, 1, 1);
    EXPECT_EQ(u16(image, s.posOutputBlock(0, 0) + 16), 65535);
    ASSERT_EQ(capture.warnings().size(), 1);
    EXPECT_TRUE(capture.warnings().first().contains("\"max-v-peak\""))
        << capture.warnings().first().toStdString();
}

TEST_F(DAAmpImage, positionsOutsideTheImageFailTheRead)
{
    const auto preset = makePreset({{1, 1}}, 1);
    const QByteArray good = m_mapper.binaryFromPreset(*preset);
    const AddressSchemer s(*s_description, 1, 1, 1, 1);
    struct Case
    {
        int offset;
        const char *message;
    };
    const Case cases[] = {
        {60 + 8, "pointer<DAAmpBin::tOperationMode> out of bounds"},
        {int(s.posOperationModeBlock()), "pointer<DAAmpBin::tInput> out of bounds"},
        {int(s.posOutputBlock(0, 0)) + 4, "pointer<Lzk::tPowerCharacteristic> out of bounds"},
        {int(s.posPowerSupplyBlock()), "pointer<DAAmpBin::tPowerlimiter> out of bounds"},
        {60, "arrayPointer<char> out of bounds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        QByteArray image = good;
        storeLe<quint32>(image.data() + c.offset, quint32(image.size() - 2));
        EXPECT_EQ(ZkTest::messageOf<TreeImportFailure>([&] { m_mapper.presetFromBinary(image); }),
                  c.message);
    }
    QByteArray unterminated = good;
    unterminated.replace(s.posDeviceNameBlock(), 24, QByteArray(24, 'x'));
    EXPECT_EQ(ZkTest::messageOf<TreeImportFailure>([&] { m_mapper.presetFromBinary(unterminated); }),
              "Name misses 0 termination");
    QByteArray tooManyModes = good;
    tooManyModes[52 + 6] = char(101);
    EXPECT_EQ(ZkTest::messageOf<TreeImportFailure>([&] { m_mapper.presetFromBinary(tooManyModes); }),
              "Failed to build tree.");
}

TEST_F(DAAmpImage, hostileImagesEndInAPresetOrImportFailure)
{
    const auto preset = makePreset({{2, 3}, {1, 2}}, 2);
    const QByteArray good = m_mapper.binaryFromPreset(*preset);
    auto survives = [&](const QByteArray &image) {
        try {
            m_mapper.presetFromBinary(image);
        } catch (const TreeImportFailure &) {
        }
    };
    for (int n = 0; n < good.size(); ++n)
        EXPECT_THROW(m_mapper.presetFromBinary(good.left(n)), TreeImportFailure) << n;
    QRandomGenerator rng(19);
    for (int round = 0; round < 3000; ++round) {
        QByteArray image = good;
        const int hits = 1 + int(rng.bounded(6));
        for (int h = 0; h < hits; ++h)
            image[int(rng.bounded(image.size()))] = char(rng.bounded(256));
        survives(image);
        if (round % 100 == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
