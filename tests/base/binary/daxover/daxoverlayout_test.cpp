#include "daxoverpreset.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/daxover/daxoveraddressschemer.h>
#include <base/binary/daxover/daxoverblocks.h>
#include <base/binary/partialcrc.h>
#include <base/core/littleendian.h>

#include <tests/base/binary/hostileimages.h>
#include <tests/support/exceptionmessage.h>

using namespace DAXoverBin;

namespace {

quint32 le32(const QByteArray &image, qsizetype offset)
{
    return Lzk::loadLe<quint32>(image.constData() + offset);
}

quint16 le16(const QByteArray &image, qsizetype offset)
{
    return Lzk::loadLe<quint16>(image.constData() + offset);
}

} // namespace

TEST_F(DAXoverTest, schemerPositionsOfTwoOutputs)
{
    const AddressSchemer schemer(*s_description, {512, 1024});
    EXPECT_EQ(schemer.nOutputs(), 2);
    EXPECT_EQ(schemer.posOutputBlock(), 100u);
    EXPECT_EQ(schemer.posSpeakerMetaBlock(), 204u);
    EXPECT_EQ(schemer.posOutputSpeakerChannelMetaBlock(0), 612u);
    EXPECT_EQ(schemer.posOutputSpeakerChannelMetaBlock(1), 616u);
    EXPECT_EQ(schemer.posNameBlock(), 620u);
    EXPECT_EQ(schemer.posOutputBiquadBlock(0), 644u);
    EXPECT_EQ(schemer.posOutputBiquadBlock(1), 644u + 384u);
    EXPECT_EQ(schemer.posOutputFilterBlock(0), 1412u);
    EXPECT_EQ(schemer.posOutputFilterBlock(1), 1412u + 24u);
    EXPECT_EQ(schemer.posOutputBandPeaklimiterBlock(0), 1460u);
    EXPECT_EQ(schemer.posOutputBandRmslimiterBlock(0), 1508u);
    EXPECT_EQ(schemer.posBandPeaklimiterBiquadBlock(0), 1556u);
    EXPECT_EQ(schemer.posBandPeaklimiterBiquadBlock(3), 1556u + 144u);
    EXPECT_EQ(schemer.posBandRmslimiterBiquadBlock(0), 1748u);
    EXPECT_EQ(schemer.posCompleteFirBlock(), 1940u);
    EXPECT_EQ(schemer.posOutputFirBlock(0), 1940u);
    EXPECT_EQ(schemer.posOutputFirBlock(1), 3988u);
    EXPECT_EQ(schemer.completeFirLength(), 1536);
    EXPECT_EQ(schemer.partialCrcLength(), 1940u);
    EXPECT_EQ(schemer.size(), 8084u);
    EXPECT_EQ(schemer.nBiquadsOutput(), 32);
    EXPECT_EQ(schemer.nLimiterOutput(), 4);
}

TEST_F(DAXoverTest, firBlockAndNameFollowTheOutputCount)
{
    struct Case
    {
        QList<quint16> firLengths;
        quint32 firBlock;
        quint32 size;
    };
    const Case cases[] = {
        {{0}, 1236, 1236},
        {{512, 1024}, 1940, 8084},
        {{0, 0, 0, 0, 0, 0}, 4756, 4756},
        {{100, 0, 0, 0, 0, 7}, 4756, 4756 + 428},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firLengths.size());
        const AddressSchemer schemer(*s_description, c.firLengths);
        EXPECT_EQ(schemer.posCompleteFirBlock(), c.firBlock);
        EXPECT_EQ(schemer.size(), c.size);
        EXPECT_EQ(schemer.posNameBlock(), 508u + 56u * quint32(c.firLengths.size()));
    }
}

TEST_F(DAXoverTest, firLengthsBeyondSixteenBitsAreRefusedBeforeLayout)
{
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeExportFailure>([] {
                  AddressSchemer(*s_description, {40000, 30000});
              }),
              "FIR lengths of all outputs exceed 65535 coefficients: 70000");
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeExportFailure>([] { AddressSchemer(*s_description, {65535}); }),
              "(no failure)");
    // Through the mapper: one output beyond the 16-bit field is refused before its length wraps.
    const auto wide = presetWithFirs({70000});
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeExportFailure>([&] { mapper().binaryFromPreset(*wide); }),
              "FIR of output 0 exceeds 65535 coefficients: 70000");
    const auto sum = presetWithFirs({40000, 30000});
    EXPECT_THROW(mapper().binaryFromPreset(*sum), Lzk::TreeExportFailure);
}

TEST_F(DAXoverTest, imageHeaderAndDeviceRecord)
{
    const auto preset = presetWithFirs({512, 1024});
    const QByteArray image = mapper().binaryFromPreset(*preset);
    ASSERT_EQ(image.size(), 8084);
    EXPECT_EQ(le32(image, 4), 8084u - 60u);      // size after the header
    EXPECT_EQ(le32(image, 8), 0u);               // file version
    EXPECT_EQ(le32(image, 16), 620u);            // name block
    EXPECT_EQ(le32(image, 20), 0u);              // group block
    EXPECT_EQ(le32(image, 24), 60u);             // device block
    EXPECT_EQ(le32(image, 28), 4000u);           // preset type
    EXPECT_EQ(le16(image, 50) & 0x8000, 0x8000); // valid
    EXPECT_EQ(quint8(image[52]), 0);             // input biquads
    EXPECT_EQ(quint8(image[53]), 32);            // output biquads
    EXPECT_EQ(quint8(image[55]), 4);             // output limiters
    EXPECT_EQ(quint8(image[56]), 0);             // inputs
    EXPECT_EQ(quint8(image[57]), 2);             // outputs
    EXPECT_EQ(quint8(image[58]), 1);             // units

    EXPECT_EQ(le32(image, 60), 620u);  // name
    EXPECT_EQ(le32(image, 64), 204u);  // speaker metadata
    EXPECT_EQ(le32(image, 68), 100u);  // outputs
    EXPECT_EQ(le32(image, 72), 1940u); // complete FIR
    EXPECT_EQ(le16(image, 92), 1536);  // complete FIR length

    const qsizetype output1 = 100 + 52;
    EXPECT_EQ(le32(image, output1 + 0), 3988u);  // FIR
    EXPECT_EQ(le32(image, output1 + 4), 616u);   // channel metadata
    EXPECT_EQ(le32(image, output1 + 8), 1028u);  // biquads
    EXPECT_EQ(le32(image, output1 + 12), 1436u); // filters
    EXPECT_EQ(le32(image, output1 + 16), 1484u); // peak limiters
    EXPECT_EQ(le32(image, output1 + 20), 1532u); // RMS limiters
    EXPECT_EQ(le16(image, output1 + 46), 1024);  // FIR length
    // Peak limiter 1 of output 1 is the fourth of all: its biquads at 1556 + 3 * 48.
    EXPECT_EQ(le32(image, 1484 + 12), 1556u + 144u);
    EXPECT_EQ(le32(image, 1532 + 12), 1748u + 144u);

    // The partial CRC covers the bytes before the FIR block, computed with its own field zero.
    QByteArray covered = image.left(1940);
    covered[44] = covered[45] = 0;
    EXPECT_EQ(le16(image, 44), Lzk::crc16CcittFalse(covered));
}

TEST_F(DAXoverTest, recordsOutsideTheImageAreRefused)
{
    const auto preset = presetWithFirs({4});
    const QByteArray image = mapper().binaryFromPreset(*preset);
    expectPlantedPositionsRefused(
        image,
        {
            {68, quint32(image.size()), "pointer<DAXoverBin::tOutput> out of bounds"},
            {64, quint32(image.size() - 100), "pointer<Lzk::tSpeakerMeta> out of bounds"},
            {60, quint32(image.size() - 10), "arrayPointer<char> out of bounds"},
            {100 + 4, quint32(image.size() - 2), "pointer<Lzk::tSpeakerChannelMeta> out of bounds"},
            {100 + 8, quint32(image.size()), "pointer<Lzk::tBiquad> out of bounds"},
            {100 + 12, 0xFFFFFFF0u, "pointer<Lzk::tFilter> out of bounds"},
            {100 + 16,
             quint32(image.size()),
             "pointer<DAXoverBin::tBandPeaklimiter> out of bounds"},
            {100 + 20, quint32(image.size()), "pointer<DAXoverBin::tBandRmslimiter> out of bounds"},
            {100 + 0, quint32(image.size() - 8), "arrayPointer<float> out of bounds"},
        },
        [&](const QByteArray &bytes) { mapper().presetFromBinary(bytes); });
}

TEST_F(DAXoverTest, setFirNeverWritesPastItsOutput)
{
    const AddressSchemer schemer(*s_description, {3, 2});
    File file(schemer);
    OutputBlock first = file.deviceBlock().output(0);
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeExportFailure>([&] {
                  first.setFir({1, 2, 3, 4});
              }),
              "FIR of 4 coefficients does not fit the 3 laid out for it");
    first.setFir({1, 2, 3});
    EXPECT_EQ(file.deviceBlock().output(1).fir(), QList<float>({0, 0}));
}
