#include "jxtestpresets.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/jx/ixopresetpreprocessor.h>
#include <base/binary/jx/jxpresetcontext.h>
#include <base/binary/jx/jxpresetpreprocessor.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/config/deviceconfigrepo.h>
#include <base/device/devicedata.h>
#include <base/device/tdevicedata.h>
#include <base/presettree/treeitemerror.h>

#include <tests/support/exceptionmessage.h>

using Lzk::DPreset;
using Lzk::TreeItem;
using Parts = Lzk::AbstractPresetPreprocessor::Parts;

namespace {

// Component counts come from the base repository; descriptions and mappers from the shipped
// JX definitions.
class JxTestRepo final : public Lzk::DeviceConfigRepo
{
public:
    JxTestRepo(const Lzk::PresetDescription *jx, const Lzk::PresetDescription *rdmx)
        : m_jx(jx)
        , m_rdmx(rdmx)
    {}

    const Lzk::PresetDescription *configByPresetTypeId(Lzk::PresetTypeId id) const override
    {
        return id == rdmx252 ? m_rdmx : m_jx;
    }
    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId id) const override
    {
        if (id != jx251)
            return {};
        return std::make_unique<JxBin::PresetBinaryFileMapper>(m_jx);
    }
    const Lzk::AbstractPresetPreprocessor *presetPreprocessor(Lzk::DeviceTypeId) const override
    {
        return &m_trivial;
    }

private:
    const Lzk::PresetDescription *m_jx;
    const Lzk::PresetDescription *m_rdmx;
    Lzk::TrivialPresetPreprocessor m_trivial;
};

// Device type 257 is a configurable system: it claims its own component count.
Lzk::DeviceData device(int nComponents, quint16 genericFlags = 0)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 257;
    record.nComponentsClaimed = quint8(nComponents);
    record.genericFlags = genericFlags;
    return Lzk::DeviceData(record);
}

QList<int> delaysOf(const DPreset &preset)
{
    QList<int> delays;
    for (const TreeItem *output : preset.deviceItem()->childrenByXmlTag(u"output"))
        delays.append(output->childData(u"delay", 0).toInt());
    return delays;
}

int componentIndexOf(const DPreset &preset)
{
    return preset.readValue(JxBin::PresetPreprocessor::componentIndexAddress()).toInt();
}

QList<int> outDivisionOf(const DPreset &preset)
{
    return preset.readValue(Lzk::TIAddr{"context", "out-division"}).value<QList<int>>();
}

} // namespace

class JxPresetPreprocessor : public JxDefinitions
{
protected:
    // Outputs told apart by their delays 10, 20, 30 ...
    static std::unique_ptr<DPreset>
    dividedPreset(Lzk::PresetTypeId type, int nOutputs, const QList<int> &outDivision)
    {
        auto preset = makePreset(nOutputs, type);
        for (int o = 0; o < nOutputs; ++o)
            output(*preset, o)->setChildData(u"delay", 10 * (o + 1));
        auto context = std::make_shared<JxBin::PresetContext>(Lzk::DeviceTypeId{257});
        context->outDivision = outDivision;
        preset->setContext(context);
        return preset;
    }

    JxTestRepo m_repo{s_jx, s_rdmx};
    JxBin::PresetPreprocessor m_jx{&m_repo};
    Ixo::PresetPreprocessor m_ixo{&m_repo};
};

TEST_F(JxPresetPreprocessor, splitsByOutDivisionAndMergesBack)
{
    const auto preset = dividedPreset(rdmx252, 8, {3, 5});
    Parts parts = m_jx.process(*preset, device(2));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(delaysOf(*parts[0]), QList<int>({10, 20, 30}));
    EXPECT_EQ(delaysOf(*parts[1]), QList<int>({40, 50, 60, 70, 80}));
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(componentIndexOf(*parts[k]), k);
        EXPECT_EQ(parts[k]->presetTypeId(), rdmx252);
        EXPECT_EQ(parts[k]->deviceItem()->childCountByXmlTag(u"input"), 1);
    }

    const std::unique_ptr<DPreset> merged = m_jx.unprocess(std::move(parts), device(2));
    EXPECT_EQ(delaysOf(*merged), delaysOf(*preset));
    EXPECT_EQ(componentIndexOf(*merged), -1);
    EXPECT_EQ(outDivisionOf(*merged), QList<int>({3, 5}));
    EXPECT_EQ(merged->readValue(Lzk::TIAddr{"context", "device-type-id"}).toInt(), 257);
    EXPECT_NE(merged->context(), preset->context());
}

// Through the converter: one image per component, and the merge of the images read back
// converts to the very image of the original.
TEST_F(JxPresetPreprocessor, splitImagesMergeToTheOriginalImage)
{
    const auto preset = dividedPreset(jx251, 8, {3, 5});
    input(*preset)->setChildData(u"gain", -3.0);
    const Lzk::BinaryConverter converter(&m_repo);
    const QList<QByteArray> images
        = converter.preprocAndConvertPresetToBinary(*preset, m_jx, device(2));
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), 4652 + 2296 * 3);
    EXPECT_EQ(images[1].size(), 4652 + 2296 * 5);
    const auto merged = converter.buildAndMergePresetFromBinaries(images, m_jx, device(2));
    EXPECT_EQ(converter.convertPresetToBinary(*merged), converter.convertPresetToBinary(*preset));
    EXPECT_EQ(outDivisionOf(*merged), QList<int>({3, 5}));
}

TEST_F(JxPresetPreprocessor, partsFollowTheOutDivision)
{
    const auto preset = dividedPreset(rdmx252, 4, {4, 0});
    const Parts parts = m_jx.split(*preset);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(delaysOf(*parts[0]), QList<int>({10, 20, 30, 40}));
    EXPECT_EQ(delaysOf(*parts[1]), QList<int>());

    EXPECT_TRUE(m_jx.process(*preset, device(1)).empty());
    EXPECT_TRUE(m_jx.split(*makePreset(2)).empty()); // no context, no out-division

    const auto tooFew = dividedPreset(rdmx252, 4, {3, 3});
    EXPECT_THROW(m_jx.split(*tooFew), Lzk::ChildNotFoundError);
}

TEST_F(JxPresetPreprocessor, refusesAComponentCountMismatch)
{
    const auto preset = makePreset(2);
    const QString message
        = ZkTest::messageOf<Lzk::PresetIncompatible>([&] { m_jx.process(*preset, device(2)); });
    EXPECT_TRUE(message.startsWith(QLatin1StringView("Preset \"Test preset\" is not compatible")));
    EXPECT_TRUE(message.endsWith(
        QLatin1StringView(": Component number mismatch: 2 in device, 0 in preset")));
}

TEST_F(JxPresetPreprocessor, singlePartComesBackItself)
{
    auto part = dividedPreset(rdmx252, 3, {});
    part->writeValue(JxBin::PresetPreprocessor::componentIndexAddress(), 4, false);
    const DPreset *raw = part.get();
    Parts parts;
    parts.push_back(std::move(part));
    const auto merged = m_jx.unprocess(std::move(parts), device(1));
    EXPECT_EQ(merged.get(), raw);
    EXPECT_EQ(componentIndexOf(*merged), -1);
    EXPECT_EQ(outDivisionOf(*merged), QList<int>({3}));
}

TEST_F(JxPresetPreprocessor, mergeChecksComponentIndexes)
{
    struct Case
    {
        int first;
        int second;
        QString failure; // empty: merges
    };
    const Case cases[] = {
        {0, 1, {}},
        {-1, -1, {}},
        {0,
         5,
         QStringLiteral(
             "Error unprocessing \"2\" preset parts: Wrong component idx: 5 (on component 1)")},
        {1,
         1,
         QStringLiteral("Error unprocessing \"2\" preset parts: Wrong component idx: 1 (on initial "
                        "component)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        Parts parts;
        for (int index : {c.first, c.second}) {
            auto part = dividedPreset(rdmx252, 2, {});
            part->writeValue(JxBin::PresetPreprocessor::componentIndexAddress(), index, false);
            parts.push_back(std::move(part));
        }
        if (c.failure.isEmpty()) {
            const auto merged = m_jx.unprocess(std::move(parts), device(2));
            EXPECT_EQ(delaysOf(*merged), QList<int>({10, 20, 10, 20}));
        } else {
            EXPECT_EQ(ZkTest::messageOf<Lzk::PresetUnprocessingError>(
                          [&] { m_jx.unprocess(std::move(parts), device(2)); }),
                      c.failure);
        }
    }
    EXPECT_EQ(
        ZkTest::messageOf<Lzk::PresetUnprocessingError>([&] { m_jx.unprocess({}, device(2)); }),
        QStringLiteral("Error unprocessing \"0\" preset parts: Need at least one preset part"));
}

TEST_F(JxPresetPreprocessor, ixoCutsEightOutputsPerPart)
{
    const auto ten = dividedPreset(jx251, 10, {});
    const Parts parts = m_ixo.process(*ten, device(2));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(delaysOf(*parts[0]), QList<int>({10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(delaysOf(*parts[1]), QList<int>({90, 100, 0, 0, 0, 0, 0, 0}));
    const QList<TreeItem *> second = parts[1]->deviceItem()->childrenByXmlTag(u"output");
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(second[j]->childData(u"mute", 0).toBool(), j >= 2) << j;

    EXPECT_TRUE(m_ixo.process(*ten, device(1)).empty());
    const Parts flippedWhole = m_ixo.process(*ten, device(1, 0x0001));
    ASSERT_EQ(flippedWhole.size(), 1u);
    EXPECT_EQ(delaysOf(*flippedWhole[0]).first(), 100);
    EXPECT_EQ(delaysOf(*ten).first(), 10); // the source stays as it was

    const auto sixteen = dividedPreset(jx251, 16, {});
    const Parts flipped = m_ixo.process(*sixteen, device(2, 0x0001));
    ASSERT_EQ(flipped.size(), 2u);
    EXPECT_EQ(delaysOf(*flipped[0]), QList<int>({160, 150, 140, 130, 120, 110, 100, 90}));
    EXPECT_EQ(delaysOf(*flipped[1]), QList<int>({80, 70, 60, 50, 40, 30, 20, 10}));
}
