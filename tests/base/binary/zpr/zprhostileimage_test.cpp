#include "zprtestpresets.h"

#include <base/binary/binaryerrors.h>

#include <tests/base/binary/hostileimages.h>
#include <tests/support/exceptionmessage.h>

using namespace ZprBin;

namespace {

class ZprHostileImages : public ZprDefinitions
{
protected:
    // Every truncation and a few thousand corruptions of the leading bytes, where the header,
    // the channel records and their positions lie.
    static void attack(const Lzk::PresetBinaryFileMapperInterface &mapper, const QByteArray &image)
    {
        ASSERT_NE(mapper.presetFromBinary(image), nullptr);
        expectHostileImagesEndCleanly(
            image, 600, 2500, 20, [&](const QByteArray &bytes) { mapper.presetFromBinary(bytes); });
    }
};

} // namespace

TEST_F(ZprHostileImages, modulePreset)
{
    auto preset = makePreset(zprPresetType);
    resize(*preset, "input", 2);
    resize(*preset, "output", 2);
    addEq(input(*preset, 0), 300.0, 2.0);
    addEq(output(*preset, 1), 300.0, 2.0, true);
    addFilter(output(*preset, 1), 4, true, true, 6);
    output(*preset, 0)->setChildData(u"fir", QVariant::fromValue(ramp(16)));
    const PresetBinaryFileMapper mapper(s_zpr);
    attack(mapper, mapper.binaryFromPreset(*preset));
}

TEST_F(ZprHostileImages, wbrn2Preset)
{
    auto preset = makePreset(wbrn2PresetType);
    addEq(output(*preset, 3), 300.0, 2.0);
    const PresetBinaryFileMapper mapper(s_wbrn2);
    attack(mapper, mapper.binaryFromPreset(*preset));
}

TEST_F(ZprHostileImages, userPreset)
{
    auto base = makePreset(zprPresetType);
    addFilter(output(*base, 0), 2, true, true, 4);
    auto preset = makePreset(zprUserPresetType);
    preset->setContext(std::make_shared<BasePresetContext>(base.get()));
    resize(*preset, "input", 2);
    addEq(output(*preset, 0), 300.0, 2.0);
    addFilter(output(*preset, 0), 2, true);
    output(*preset, 0)->createChild(u"peaklimiter");
    output(*preset, 0)->createChild(u"rmslimiter");
    const UserPresetBinaryFileMapper mapper(s_user);
    attack(mapper, mapper.binaryFromPreset(*preset));
}

TEST_F(ZprHostileImages, headerCountsBeyondTheReservedBlocks)
{
    const PresetBinaryFileMapper mapper(s_zpr);
    const QByteArray image = mapper.binaryFromPreset(*makePreset(zprPresetType));
    const struct
    {
        int offset;
        char value;
        const char *message;
    } cases[] = {
        // An output owns 32 biquads; more would read into the next output's.
        {53, 40, "Unsupported number of biquads per output: 40"},
        // Each band limiter owns one record and one biquad of its output's reserved four.
        {55, 6, "Unsupported number of limiters per output: 6"},
        {55, 2, "Unsupported number of limiters per output: 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        QByteArray damaged = image;
        damaged[c.offset] = c.value;
        EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { mapper.presetFromBinary(damaged); }),
                  QLatin1StringView(c.message));
    }
}

TEST_F(ZprHostileImages, plantedPositions)
{
    const PresetBinaryFileMapper mapper(s_zpr);
    const QByteArray image = mapper.binaryFromPreset(*makePreset(zprPresetType));
    expectPlantedPositionsRefused(
        image,
        {
            {60 + 0, 0xFFFFFFF0u, "arrayPointer<char> out of bounds"},
            {60 + 8, quint32(image.size() - 30), "pointer<ZprBin::tOutput> out of bounds"},
            {112 + 28 + 4, 0xFFFFFFF0u, "pointer<Lzk::tBiquad> out of bounds"},
            {112 + 28 + 16,
             quint32(image.size()),
             "pointer<ZprBin::tBandPeaklimiter> out of bounds"},
        },
        [&](const QByteArray &bytes) { mapper.presetFromBinary(bytes); });
}
