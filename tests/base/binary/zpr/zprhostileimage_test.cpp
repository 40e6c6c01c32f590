#include "zprtestpresets.h"

#include <base/binary/binaryerrors.h>

#include <QRandomGenerator>

#include <exception>

using namespace ZprBin;
using Lzk::DPreset;

namespace {

enum class Outcome { Preset, ImportFailure };

class ZprHostileImages : public ZprDefinitions
{
protected:
    // A preset or TreeImportFailure; anything else fails the test with `what`.
    static Outcome readAny(const Lzk::PresetBinaryFileMapperInterface &mapper,
                           const QByteArray &image,
                           const QString &what)
    {
        try {
            const std::unique_ptr<DPreset> preset = mapper.presetFromBinary(image);
            EXPECT_NE(preset, nullptr) << what.toStdString();
            return Outcome::Preset;
        } catch (const Lzk::TreeImportFailure &) {
            return Outcome::ImportFailure;
        } catch (const std::exception &e) {
            ADD_FAILURE() << what.toStdString() << ": " << e.what();
        } catch (...) {
            ADD_FAILURE() << what.toStdString() << ": unknown exception";
        }
        return Outcome::ImportFailure;
    }

    static void attack(const Lzk::PresetBinaryFileMapperInterface &mapper, const QByteArray &image)
    {
        ASSERT_EQ(readAny(mapper, image, QStringLiteral("intact")), Outcome::Preset);
        for (qsizetype length = 0; length < image.size(); ++length)
            readAny(mapper, image.left(length), QStringLiteral("cut to %1").arg(length));

        // Mostly the header, records and positions, where a flipped byte changes structure.
        QRandomGenerator random(20);
        int presets = 0;
        for (int round = 0; round < 2500; ++round) {
            QByteArray damaged = image;
            const int nBytes = 1 + int(random.bounded(4));
            for (int k = 0; k < nBytes; ++k) {
                const qsizetype span
                    = random.bounded(2) ? qMin<qsizetype>(image.size(), 400) : image.size();
                damaged[random.bounded(int(span))] = char(random.bounded(256));
            }
            if (readAny(mapper, damaged, QStringLiteral("round %1").arg(round)) == Outcome::Preset)
                ++presets;
        }
        // Both outcomes occur: the corruption reaches structure and values alike.
        EXPECT_GT(presets, 0);
        EXPECT_LT(presets, 2500);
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
        try {
            mapper.presetFromBinary(damaged);
            ADD_FAILURE() << "read";
        } catch (const Lzk::TreeImportFailure &e) {
            EXPECT_EQ(e.message(), QLatin1StringView(c.message));
        }
    }
}
