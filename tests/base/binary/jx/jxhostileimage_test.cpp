#include "jxtestpresets.h"

#include <QRandomGenerator>

#include <exception>

namespace {

enum class Outcome { Preset, ImportFailure };

// A preset or TreeImportFailure; anything else fails the test with `what`.
Outcome
readAny(const QByteArray &image, const Lzk::PresetDescription *description, const QString &what)
{
    try {
        const auto preset = JxBin::PresetBinaryFileMapper(description).presetFromBinary(image);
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

} // namespace

class JxHostileImages : public JxDefinitions
{};

TEST_F(JxHostileImages, everyTruncationAndSeededCorruptionEndsCleanly)
{
    auto preset = makePreset(2);
    input(*preset)->setChildData(u"fir", QVariant::fromValue(QList<float>(64, 0.5f)));
    output(*preset, 1)->setChildData(u"name", QStringLiteral("Sub"));
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("xhardwareinput"), 3);
    const QByteArray image = toImage(*preset);
    ASSERT_EQ(readAny(image, s_jx, QStringLiteral("intact")), Outcome::Preset);

    for (qsizetype length = 0; length < image.size(); ++length)
        EXPECT_EQ(readAny(image.left(length), s_jx, QStringLiteral("cut to %1").arg(length)),
                  Outcome::ImportFailure)
            << length;

    // Mostly the header, records and block positions, where a changed byte changes structure.
    QRandomGenerator random(21);
    int presets = 0;
    constexpr int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        QByteArray damaged = image;
        const int nBytes = 1 + int(random.bounded(4));
        for (int k = 0; k < nBytes; ++k) {
            const int span = random.bounded(2) ? 720 : int(image.size());
            damaged[random.bounded(span)] = char(random.bounded(256));
        }
        if (readAny(damaged, s_jx, QStringLiteral("round %1").arg(round)) == Outcome::Preset)
            ++presets;
    }
    // Both outcomes occur: the corruption reaches structure and values alike.
    EXPECT_GT(presets, 0);
    EXPECT_LT(presets, rounds);
}
