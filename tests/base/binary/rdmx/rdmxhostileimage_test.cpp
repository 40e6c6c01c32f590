#include "rdmxtestpresets.h"

#include <base/binary/binaryerrors.h>

#include <QRandomGenerator>

#include <exception>

using namespace RdmxBin;
using Lzk::DPreset;

namespace {

enum class Outcome { Preset, ImportFailure };

class RdmxHostileImages : public RdmxDefinition
{
protected:
    // A preset or TreeImportFailure; anything else fails the test.
    static Outcome
    readAny(const PresetBinaryFileMapper &mapper, const QByteArray &image, const QString &what)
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
};

} // namespace

TEST_F(RdmxHostileImages, everyTruncationAndSeededCorruptionEndsInAPresetOrAnImportFailure)
{
    const PresetBinaryFileMapper mapper(s_rdmx);
    const QByteArray image = mapper.binaryFromPreset(*makeFullPreset());
    ASSERT_EQ(readAny(mapper, image, QStringLiteral("intact")), Outcome::Preset);

    // Cuts into the trailing FIR reserve still read: nothing reads it.
    for (qsizetype length = 0; length < image.size(); ++length)
        readAny(mapper, image.left(length), QStringLiteral("cut to %1").arg(length));

    // Half of the damage goes to the header and the records, where a byte changes structure.
    const qsizetype records = qMin<qsizetype>(image.size(), 600);
    QRandomGenerator random(22);
    int presets = 0;
    constexpr int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        QByteArray damaged = image;
        const int nBytes = 1 + int(random.bounded(4));
        for (int k = 0; k < nBytes; ++k) {
            const qsizetype span = random.bounded(2) ? records : image.size();
            damaged[random.bounded(int(span))] = char(random.bounded(256));
        }
        if (readAny(mapper, damaged, QStringLiteral("round %1").arg(round)) == Outcome::Preset)
            ++presets;
    }
    // Both outcomes occur: the damage reaches values and structure alike.
    EXPECT_GT(presets, 0);
    EXPECT_LT(presets, rounds);
}
