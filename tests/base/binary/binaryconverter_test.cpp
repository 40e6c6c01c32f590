#include "testfamily.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/partialcrc.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/device/devicedata.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>

using namespace Lzk;
using ZkTest::messageOf;

namespace {

QList<double> gainsOf(const DPreset &preset)
{
    QList<double> gains;
    for (const TreeItem *output : preset.deviceItem()->childrenByXmlTag(u"output"))
        gains.append(output->childData(u"gain", 0).toDouble());
    return gains;
}

QByteArray headerWithType(int presetTypeId)
{
    QByteArray image(60, '\0');
    storeLe<qint32>(image.data() + HeaderOffset::presetTypeId, presetTypeId);
    return image;
}

class BinaryConverterTest : public ::testing::Test
{
protected:
    TestMapperFactory factory;
    BinaryConverter converter{&factory};
};

} // namespace

TEST_F(BinaryConverterTest, roundTripKeepsValuesAndMarksImage)
{
    const auto preset = factory.makePreset({-6.0, 0.0, 12.0});
    const QByteArray image = converter.convertPresetToBinary(*preset);

    const TestSchemer schemer(*factory.description(), true);
    ASSERT_EQ(image.size(), qsizetype(schemer.size()));
    const GenericBinaryFile file(image);
    const FileBlock h = file.fileBlock();
    EXPECT_EQ(h.presetTypeId(), testPresetTypeId);
    EXPECT_EQ(h.fileVersion(), 3u);
    EXPECT_EQ(h.flags(), tFile::FileValidFlag);
    // The CRC covers the image with its own field still zero.
    QByteArray zeroed = image;
    storeLe<quint16>(zeroed.data() + HeaderOffset::partialCrc, 0);
    EXPECT_EQ(h.partialCrc(), crc16CcittFalse(zeroed));
    // Gains in device integers: dB x 10 + 800.
    EXPECT_EQ(loadLe<quint16>(image.constData() + 96), 740);

    const std::unique_ptr<DPreset> back = converter.buildPresetFromBinary(image);
    EXPECT_EQ(back->presetTypeId(), testPresetTypeId);
    EXPECT_EQ(gainsOf(*back), (QList<double>{-6.0, 0.0, 12.0}));
    EXPECT_EQ(back->deviceItem()->childData(u"name", 0).toString(), QStringLiteral("Main"));
    EXPECT_EQ(back->parent(), nullptr);
}

TEST(BinaryConverter, emptyCrcRangeStoresCrcOfNothing)
{
    TestMapperFactory factory(false);
    const BinaryConverter converter(&factory);
    const QByteArray image = converter.convertPresetToBinary(*factory.makePreset({1.0}));
    EXPECT_EQ(loadLe<quint16>(image.constData() + HeaderOffset::partialCrc), 0xFFFF);
}

TEST_F(BinaryConverterTest, presetTypesWithoutMapper)
{
    auto preset = factory.makePreset({0.0});
    preset->setPresetTypeId(PresetTypeId{2000});
    EXPECT_EQ(messageOf<TreeExportFailure>([&] { converter.convertPresetToBinary(*preset); }),
              QStringLiteral("Unsupported PTI for binary export: 2000"));
    EXPECT_EQ(messageOf<TreeImportFailure>(
                  [&] { converter.buildPresetFromBinary(headerWithType(6502)); }),
              QStringLiteral("Preset has unsupported type id: 6502"));
    EXPECT_EQ(messageOf<TreeImportFailure>(
                  [&] { converter.patchRawPresetName(headerWithType(6502), "x"); }),
              QStringLiteral("Patch name failed: PTI 6502 unsupported"));
}

TEST(BinaryConverter, extractPresetTypeIdReadsOnlyTheHeader)
{
    EXPECT_EQ(BinaryConverter::extractPresetTypeId(headerWithType(6500)), PresetTypeId{6500});
    EXPECT_EQ(messageOf<TreeImportFailure>(
                  [] { BinaryConverter::extractPresetTypeId(QByteArray(59, '\0')); }),
              QStringLiteral("Filesize too small (59, expected >60)"));
}

TEST_F(BinaryConverterTest, renameChangesOnlyTheNameField)
{
    const QByteArray image = converter.convertPresetToBinary(*factory.makePreset({0.0, 3.0}));
    const QByteArray renamed = converter.patchRawPresetName(image, QStringLiteral("Delay Line"));
    ASSERT_EQ(renamed.size(), image.size());
    for (qsizetype i = 0; i < image.size(); ++i) {
        if (i < 72 || i >= 72 + testNameSize) {
            ASSERT_EQ(renamed.at(i), image.at(i)) << "byte " << i;
        }
    }
    EXPECT_EQ(converter.patchRawPresetName(renamed, QStringLiteral("Delay Line")), renamed);
    const auto back = converter.buildPresetFromBinary(renamed);
    EXPECT_EQ(back->deviceItem()->childData(u"name", 0).toString(), QStringLiteral("Delay Line"));
}

TEST_F(BinaryConverterTest, trivialPreprocessorConvertsAndMergesWhole)
{
    const TrivialPresetPreprocessor trivial;
    const auto preset = factory.makePreset({2.0, 4.0});
    const QList<QByteArray> images
        = converter.preprocAndConvertPresetToBinary(*preset, trivial, DeviceData());
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first(), converter.convertPresetToBinary(*preset));

    const auto merged = converter.buildAndMergePresetFromBinaries(images, trivial, DeviceData());
    EXPECT_EQ(gainsOf(*merged), (QList<double>{2.0, 4.0}));
    EXPECT_EQ(messageOf<PresetUnprocessingError>([&] {
                  converter.buildAndMergePresetFromBinaries(images + images, trivial, DeviceData());
              }),
              QStringLiteral("Error unprocessing \"2\" preset parts: Not Implemented"));
}

TEST_F(BinaryConverterTest, treeErrorsWhileReadingBecomeBuildFailure)
{
    const QByteArray image = converter.convertPresetToBinary(*factory.makePreset({0.0, 0.0}));
    struct Case
    {
        const char *what;
        int offset;
        int byteCount;
        quint32 value;
    };
    const Case cases[] = {
        {"more outputs than the type allows", 68, 1, 5},
        {"no outputs though one is required", 68, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray hostile = image;
        if (c.byteCount == 2)
            storeLe<quint16>(hostile.data() + c.offset, quint16(c.value));
        else
            storeLe<quint8>(hostile.data() + c.offset, quint8(c.value));
        const ZkTest::LogCapture capture;
        EXPECT_EQ(messageOf<TreeImportFailure>([&] { converter.buildPresetFromBinary(hostile); }),
                  QStringLiteral("Failed to build tree."));
        ASSERT_FALSE(capture.warnings().isEmpty());
        EXPECT_TRUE(capture.warnings().last().startsWith(QStringLiteral("Failed to read binary:")))
            << capture.warnings().last().toStdString();
    }
}

TEST_F(BinaryConverterTest, storedNumbersOutsideTheItemRangeAreKept)
{
    QByteArray image = converter.convertPresetToBinary(*factory.makePreset({0.0, 0.0}));
    storeLe<quint16>(image.data() + 96, 800 + 130);
    storeLe<quint16>(image.data() + 98, 100);
    const std::unique_ptr<DPreset> preset = converter.buildPresetFromBinary(image);
    EXPECT_EQ(gainsOf(*preset), (QList<double>{13.0, -70.0}));
}

TEST_F(BinaryConverterTest, writerRefusesValueThatDoesNotFitItsField)
{
    const auto preset = factory.makePreset({0.0});
    // Past the description's checks: -100 dB is -200 as a device integer.
    preset->deviceItem()->child(u"output", 0)->child(u"gain", 0)->setData(-100.0);
    EXPECT_EQ(messageOf<TreeExportFailure>([&] { converter.convertPresetToBinary(*preset); }),
              QStringLiteral("Value -200 of \"gain\" does not fit into 16 bits"));
}

TEST_F(BinaryConverterTest, truncatedImagesAreRefused)
{
    const QByteArray image
        = converter.convertPresetToBinary(*factory.makePreset({1.0, 2.0, 3.0, 4.0}));
    for (qsizetype n = 0; n < image.size(); ++n) {
        SCOPED_TRACE(n);
        // A copy of exactly n bytes, so the sanitizer sees any read past it.
        const QByteArray truncated(image.constData(), n);
        EXPECT_THROW(converter.buildPresetFromBinary(truncated), TreeImportFailure);
    }
}

TEST_F(BinaryConverterTest, hostileImagesEndInImportFailure)
{
    const QByteArray image = converter.convertPresetToBinary(*factory.makePreset({1.0, 2.0}));
    const auto size = quint32(image.size());
    struct Case
    {
        int field;
        quint32 position;
    };
    // Positions whose block would start before the image, run past its end or lie far away;
    // base addresses that move every position before the image.
    const Case cases[] = {
        {HeaderOffset::baseAddress, 0x1000},
        {HeaderOffset::baseAddress, 0xFFFFFFFF},
        {HeaderOffset::deviceBlock, size - 11},
        {HeaderOffset::deviceBlock, size},
        {HeaderOffset::deviceBlock, 0x7FFFFFFF},
        {HeaderOffset::deviceBlock, 0xFFFFFFFF},
        {60 + tTestDevice::offName, size - 23},
        {60 + tTestDevice::offName, 0x80000000},
        {60 + tTestDevice::offName, 0xFFFFFFFF},
        {60 + tTestDevice::offOutputs, size - 3},
        {60 + tTestDevice::offOutputs, 0xFFFFFFFE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " -> " << c.position);
        QByteArray hostile = image;
        storeLe<quint32>(hostile.data() + c.field, c.position);
        EXPECT_THROW(converter.buildPresetFromBinary(hostile), TreeImportFailure);
    }
    // Random corruption: every outcome is a preset or an import failure.
    QRandomGenerator random(4711);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray hostile = image;
        const int flips = 1 + int(random.bounded(4));
        for (int k = 0; k < flips; ++k)
            hostile[qsizetype(random.bounded(int(hostile.size())))] = char(random.bounded(256));
        if (round % 5 == 0)
            hostile.truncate(qsizetype(random.bounded(int(hostile.size()))));
        try {
            converter.buildPresetFromBinary(hostile);
        } catch (const TreeImportFailure &) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}
