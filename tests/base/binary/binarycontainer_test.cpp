#include "testfamily.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dsprecords.h>
#include <base/binary/genericbinaryfile.h>
#include <base/binary/partialcrc.h>
#include <base/core/recordcodec.h>

#include <gtest/gtest.h>

#include <tests/support/exceptionmessage.h>

using namespace Lzk;
using ZkTest::messageOf;

namespace {

QByteArray zeros(qsizetype n)
{
    return QByteArray(n, '\0');
}

void putLe32(QByteArray &bytes, int offset, quint32 value)
{
    storeLe(bytes.data() + offset, value);
}

} // namespace

TEST(PartialCrc, ccittFalseCheckValue)
{
    EXPECT_EQ(crc16CcittFalse(QByteArrayView("123456789")), 0x29B1);
    EXPECT_EQ(crc16CcittFalse(QByteArrayView()), 0xFFFF);
}

TEST(GenericBinaryFile, headerNeedsSixtyBytes)
{
    struct Case
    {
        qsizetype size;
        const char *message;
    };
    const Case cases[] = {
        {0, "Filesize too small (0, expected >60)"},
        {59, "Filesize too small (59, expected >60)"},
        {60, "(no failure)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const GenericBinaryFile file(zeros(c.size));
        EXPECT_EQ(messageOf<TreeImportFailure>([&] { file.fileBlock(); }),
                  QString::fromLatin1(c.message));
    }
}

TEST(FileBlock, positionsResolveAgainstBaseAddress)
{
    QByteArray bytes = zeros(80);
    putLe32(bytes, HeaderOffset::baseAddress, 0x1000);
    putLe32(bytes, HeaderOffset::deviceBlock, 0x103C);
    GenericBinaryFile file(bytes);
    const FileBlock header = file.fileBlock();
    EXPECT_EQ(header.deviceBlockPointer() - header.rawRecord(), 60);
    EXPECT_EQ(header.zeroBasedAddress(0x1010), 0x10u);
}

TEST(StructWrapperBase, boundsOfElementsAndArrays)
{
    // 100 bytes, base address 0x100: positions 0x100 .. 0x163 lie in the image.
    QByteArray bytes = zeros(100);
    putLe32(bytes, HeaderOffset::baseAddress, 0x100);
    GenericBinaryFile file(bytes);
    const FileBlock h = file.fileBlock();
    const QString outOfBounds = QStringLiteral("pointer<unsigned short> out of bounds");
    const QString arrayOutOfBounds = QStringLiteral("arrayPointer<float> out of bounds");

    struct Case
    {
        const char *what;
        std::function<void()> access;
        QString expected;
    };
    const Case cases[] = {
        {"element ends at image end", [&] { h.pointer<quint16>(0x100 + 98, 0); }, "(no failure)"},
        {"element one byte past", [&] { h.pointer<quint16>(0x100 + 99, 0); }, outOfBounds},
        {"index walks past the end", [&] { h.pointer<quint16>(0x100 + 60, 20); }, outOfBounds},
        {"negative index", [&] { h.pointer<quint16>(0x100 + 60, -1); }, outOfBounds},
        {"position below base address", [&] { h.pointer<quint16>(0xFF, 0); }, outOfBounds},
        {"position far beyond", [&] { h.pointer<quint16>(0xFFFFFFFF, 0); }, outOfBounds},
        {"huge index",
         [&] { h.pointer<quint16>(0x100, std::numeric_limits<int>::max()); },
         outOfBounds},
        {"array ends at image end", [&] { h.arrayPointer<float>(0x100 + 60, 10); }, "(no failure)"},
        {"empty array at image end",
         [&] { h.arrayPointer<float>(0x100 + 100, 0); },
         "(no failure)"},
        {"array one element too long",
         [&] { h.arrayPointer<float>(0x100 + 60, 11); },
         arrayOutOfBounds},
        {"negative count", [&] { h.arrayPointer<float>(0x100 + 60, -1); }, arrayOutOfBounds},
        {"huge count",
         [&] { h.arrayPointer<float>(0x100, std::numeric_limits<int>::max()); },
         arrayOutOfBounds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(messageOf<TreeImportFailure>(c.access), c.expected);
    }
}

TEST(StructWrapperBase, recordMustFitWholeBeforeAnyFieldIsRead)
{
    // The device record (12 bytes) would start at 90 of 96 bytes.
    QByteArray bytes = zeros(96);
    putLe32(bytes, HeaderOffset::deviceBlock, 90);
    const TestFile file(bytes);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { file.deviceBlock(); }),
              QStringLiteral("pointer<tTestDevice> out of bounds"));
    putLe32(bytes, HeaderOffset::deviceBlock, 84);
    const TestFile fits(bytes);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { fits.deviceBlock(); }),
              QStringLiteral("(no failure)"));
}

TEST(ExtendedBinaryFile, freshImageCarriesHeaderAndPositions)
{
    const auto description = makeSmallDescription();
    const TestSchemer schemer(*description, true);
    const TestFile file(schemer);
    const FileBlock h = file.fileBlock();
    EXPECT_EQ(file.size(), qsizetype(schemer.size()));
    EXPECT_EQ(h.baseAddress(), 0u);
    EXPECT_EQ(h.size(), schemer.size() - 60);
    EXPECT_EQ(h.fileVersion(), 1u);
    EXPECT_EQ(h.firmwareVersion(), 0u);
    EXPECT_EQ(h.deviceBlockPosition(), 60u);
    EXPECT_EQ(h.nameBlockPosition(), 72u);
    EXPECT_EQ(h.groupBlockPosition(), 0u);
    EXPECT_EQ(h.flags(), 0);
    EXPECT_EQ(h.partialCrc(), 0);
    const int counts[] = {h.nBiquadsInput(),
                          h.nBiquadsOutput(),
                          h.nLimiterInput(),
                          h.nLimiterOutput(),
                          h.nInputs(),
                          h.nOutputs(),
                          h.nUnits(),
                          h.nHardwareoutputs()};
    EXPECT_EQ(std::vector<int>(std::begin(counts), std::end(counts)),
              (std::vector<int>{3, 5, 6, 7, 0, 4, 1, 2}));
    // The device view's init wrote the family's positions.
    const QByteArray bytes = file.bytes();
    EXPECT_EQ(loadLe<quint32>(bytes.constData() + 60), 72u);
    EXPECT_EQ(loadLe<quint32>(bytes.constData() + 64), 96u);
}

TEST(FileBlock, validatePointersWantsAllThreeBlocksInRange)
{
    const auto description = makeSmallDescription();
    const TestFile file{TestSchemer(*description, true)};
    const FileBlock h = file.fileBlock();
    const QString failure = QStringLiteral("Found erroneous pointers in struct tFile.");
    // Every family writes group position 0, which fails.
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { h.validatePointers(int(file.size())); }), failure);

    QByteArray bytes = file.bytes();
    putLe32(bytes, HeaderOffset::groupBlock, 100);
    const GenericBinaryFile withGroup(bytes);
    EXPECT_EQ(messageOf<TreeImportFailure>(
                  [&] { withGroup.fileBlock().validatePointers(int(bytes.size())); }),
              QStringLiteral("(no failure)"));
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { withGroup.fileBlock().validatePointers(100); }),
              failure);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { withGroup.fileBlock().validatePointers(100000); }),
              QStringLiteral("(no failure)"));
    const FileBlock g = withGroup.fileBlock();
    EXPECT_TRUE(g.isInRange(g.rawRecord() + 60, 61));
    EXPECT_FALSE(g.isInRange(g.rawRecord() + 59, 100));
    EXPECT_FALSE(g.isInRange(g.rawRecord() + 61, 61));
}

TEST(NameFromFixedBuffer, demandsTerminationInsideTheField)
{
    struct Case
    {
        QByteArray field;
        bool demand;
        const char *expected; // null: refused
    };
    const QByteArray full(24, 'x');
    const Case cases[] = {
        {QByteArray("ABC").leftJustified(24, '\0'), true, "ABC"},
        {full, true, nullptr},
        {full, false, "xxxxxxxxxxxxxxxxxxxxxxxx"},
        {QByteArray(24, '\0'), true, ""},
        {QByteArray(), true, nullptr},
        {QByteArray(), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toHex().toStdString());
        if (!c.expected) {
            EXPECT_EQ(messageOf<TreeImportFailure>([&] {
                          nameFromFixedBuffer(c.field.constData(), int(c.field.size()), c.demand);
                      }),
                      QStringLiteral("Name misses 0 termination"));
        } else {
            EXPECT_EQ(nameFromFixedBuffer(c.field.constData(), int(c.field.size()), c.demand),
                      QByteArray(c.expected));
        }
    }
}

// Every field holds a value that shows its offset and byte order; the bytes are the layout
// devices and stored images use.
TEST(DspRecords, packedLittleEndianLayout)
{
    const tBiquad biquad{0x01020304, 0xC410, 0x0506, 0x0708, 0x090A};
    EXPECT_EQ(recordBytes(biquad).toHex(), QByteArray("0403020110c4060508070a09"));
    EXPECT_EQ(readRecord<tBiquad>(recordBytes(biquad)), biquad);

    const tFilter filter{0x0102, 3, 4, 1, 2, 5, 0x07};
    EXPECT_EQ(recordBytes(filter).toHex(), QByteArray("0201030401020507"));
    EXPECT_EQ(readRecord<tFilter>(recordBytes(filter)), filter);

    const tLimiter limiter{0x0102, 0x0304, 0x0506, 0xD8, 0x07};
    EXPECT_EQ(recordBytes(limiter).toHex(), QByteArray("020104030605d807"));
    EXPECT_EQ(readRecord<tLimiter>(recordBytes(limiter)), limiter);

    const tCompressor compressor{0x0102, 0x0304, 5, 0x03, 6};
    EXPECT_EQ(recordBytes(compressor).toHex(), QByteArray("02010403050306"));
    EXPECT_EQ(readRecord<tCompressor>(recordBytes(compressor)), compressor);

    const tBandLimiter band{0x01020304, 0x0506, 0x0708, 0x090A, 0xC8, 0x0B};
    EXPECT_EQ(recordBytes(band).toHex(), QByteArray("04030201060508070a09c80b"));
    EXPECT_EQ(readRecord<tBandLimiter>(recordBytes(band)), band);
}

TEST(DspRecords, bandLimiterViewWritesOnlyItsField)
{
    QByteArray bytes = zeros(60 + 12 + 2 * 12);
    putLe32(bytes, HeaderOffset::baseAddress, 0);
    GenericBinaryFile file(bytes);
    char *start = file.fileBlock().rawRecord();
    BandLimiterBlock block(start + 60, file.fileBlock().pointerCorrection());
    block.init(72);
    block.setTimeconstant(0x0102);
    block.setLimiterType(LimiterType::Peak);
    block.setFlags(block.flags() | LimiterFlags::Valid);
    block.setGroupNo(9);
    block.setBiquad(1, tBiquad{1, 0xC000, 2, 3, 0});
    const QByteArray image = file.bytes();
    EXPECT_EQ(image.mid(60, 12).toHex(),
              QByteArray("48000000"
                         "0201"
                         "0000"
                         "0000"
                         "c0"
                         "09"));
    EXPECT_EQ(image.mid(84, 12).toHex(),
              QByteArray("01000000"
                         "00c0"
                         "0200"
                         "0300"
                         "0000"));
    EXPECT_EQ(block.limiterType(), LimiterType::Peak);
    EXPECT_EQ(block.biquad(1).frequency, 3);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { block.biquad(2); }),
              QStringLiteral("pointer<Lzk::tBiquad> out of bounds"));
}

TEST(FileBlock, headerLayout)
{
    tFile header;
    header.baseAddress = 0x01020304;
    header.size = 0x05060708;
    header.fileVersion = 0x090A0B0C;
    header.firmwareVersion = 0x0D0E0F10;
    header.nameBlock = 0x11121314;
    header.groupBlock = 0x15161718;
    header.deviceBlock = 0x191A1B1C;
    header.presetTypeId = 6500;
    header.reserved1[0] = 0xAA;
    header.reserved1[11] = 0xBB;
    header.partialCrc = 0x1D1E;
    header.reserved2 = 0xCC;
    header.basePresetIdx = 0x1F;
    header.reservedCount = 0x2021;
    header.flags = 0x8000;
    header.nBiquadsInput = 0x31;
    header.nBiquadsOutput = 0x32;
    header.nLimiterInput = 0x33;
    header.nLimiterOutput = 0x34;
    header.nInputs = 0x35;
    header.nOutputs = 0x36;
    header.nUnits = 0x37;
    header.nHardwareoutputs = 0x38;
    const QByteArray bytes = recordBytes(header);
    EXPECT_EQ(bytes.toHex(),
              QByteArray("04030201"
                         "08070605"
                         "0c0b0a09"
                         "100f0e0d"
                         "14131211"
                         "18171615"
                         "1c1b1a19"
                         "64190000"
                         "aa00000000000000000000bb"
                         "1e1d"
                         "cc"
                         "1f"
                         "2120"
                         "0080"
                         "3132333435363738"));
    EXPECT_EQ(readRecord<tFile>(bytes), header);

    // The view's setters keep every byte they do not own.
    QByteArray image = bytes + zeros(8);
    putLe32(image, HeaderOffset::baseAddress, 0);
    GenericBinaryFile file(image);
    FileBlock view = file.fileBlock();
    view.setPresetTypeId(PresetTypeId{4001});
    view.setFileValid();
    view.setNUnits(2);
    QByteArray expected = image;
    putLe32(expected, HeaderOffset::presetTypeId, 4001);
    expected[58] = 2;
    EXPECT_EQ(file.bytes().toHex(), expected.toHex());
}
