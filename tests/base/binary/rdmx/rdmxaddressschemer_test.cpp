#include "rdmxtestpresets.h"

#include <base/binary/binaryerrors.h>
#include <base/core/littleendian.h>

#include <tests/support/exceptionmessage.h>

using namespace RdmxBin;

namespace {

class RdmxAddressSchemer : public RdmxDefinition
{
protected:
    static AddressSchemer schemer(quint8 nOutputs,
                                  QList<quint16> outputTaps,
                                  quint16 inputTaps,
                                  quint16 beamBlobLength,
                                  QList<quint8> peak,
                                  QList<quint8> rms)
    {
        return AddressSchemer(
            s_rdmx, nOutputs, outputTaps, inputTaps, beamBlobLength, peak, rms, 16);
    }
    static quint32 u32(const QByteArray &image, int offset)
    {
        return Lzk::loadLe<quint32>(image.constData() + offset);
    }
    static quint16 u16(const QByteArray &image, int offset)
    {
        return Lzk::loadLe<quint16>(image.constData() + offset);
    }
    static bool allZero(const QByteArray &image, int from, int to)
    {
        return image.mid(from, to - from).count('\0') == to - from;
    }
};

} // namespace

TEST_F(RdmxAddressSchemer, oneOutputGivesThe720ByteLayout)
{
    const AddressSchemer s = schemer(1, {0}, 0, 1, {0, 0}, {0, 0});
    EXPECT_EQ(s.posDeviceBlock(), 60u);
    EXPECT_EQ(s.posInputBlock(), 116u);
    EXPECT_EQ(s.posOutputBlock(0), 152u);
    EXPECT_EQ(s.posPowerlimiterBlock(), 204u);
    EXPECT_EQ(s.posDeviceHardwareoutputBlock(), 212u);
    EXPECT_EQ(s.posInputBiquadBlock(0), 212u);
    EXPECT_EQ(s.posOutputBiquadBlock(0), 308u);
    EXPECT_EQ(s.posOutputFilterBlock(0), 500u);
    EXPECT_EQ(s.posOutputCrossoverFirBlock(0), 524u);
    EXPECT_EQ(s.posOutputBandPeaklimiterBlock(0), 540u);
    EXPECT_EQ(s.posOutputBandRmslimiterBlock(0), 564u);
    EXPECT_EQ(s.posComponentSpecMiniBlock(), 588u);
    EXPECT_EQ(s.posNameBlock(), 660u);
    EXPECT_EQ(s.posFiltersetIdBlock(), 684u);
    EXPECT_EQ(s.posBeamBlobBlock(), 716u);
    EXPECT_EQ(s.posFirArea(), 720u);
    EXPECT_EQ(s.posInputFirBlock(0), 720u);
    EXPECT_EQ(s.partialCrcLength(), 720u);
    EXPECT_EQ(s.size(), 720u);
    EXPECT_EQ(s.nLimiterOutput(), 4);
    EXPECT_EQ(s.nBiquadsInput(), 8);

    const File file(s);
    const QByteArray image = file.bytes();
    ASSERT_EQ(image.size(), 720);
    EXPECT_EQ(u32(image, 4), 660u); // header size field: bytes after the header
    EXPECT_EQ(u32(image, 24), 60u);
    EXPECT_EQ(u32(image, 16), 660u);
    EXPECT_EQ(image.at(57), 1); // outputs
    EXPECT_EQ(image.at(56), 1); // inputs
    // Device record positions in field order.
    const quint32 expected[] = {660, 116, 152, 204, 720, 212, 716, 684, 588, 0};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(u32(image, 60 + 4 * k), expected[k]) << "field " << k;
    EXPECT_EQ(u16(image, 60 + 40), 1); // beam blob length
    EXPECT_EQ(u32(image, 116), 720u);  // input FIR
    EXPECT_EQ(u32(image, 116 + 4), 212u);
    EXPECT_EQ(u32(image, 152 + 4), 308u);
    EXPECT_EQ(u32(image, 152 + 8), 500u);
    EXPECT_EQ(u32(image, 152 + 12), 540u);
    EXPECT_EQ(u32(image, 152 + 16), 564u);
    // Power limiter, crossover reserve and the blocks behind them stay zero.
    EXPECT_TRUE(allZero(image, 204, 540));
    EXPECT_TRUE(allZero(image, 588, 720));
}

TEST_F(RdmxAddressSchemer, firPositionsFollowTheTapCounts)
{
    const AddressSchemer s = schemer(3, {2, 5, 4}, 3, 1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    const quint32 u = s.posFirArea();
    EXPECT_EQ(s.posOutputFirBlock(0), u + 4 * 3);
    EXPECT_EQ(s.posOutputFirBlock(1), u + 4 * (3 + 2));
    EXPECT_EQ(s.posOutputFirBlock(2), u + 4 * (3 + 2 + 5));
    EXPECT_EQ(s.completeFirLength(), 14);
    // The image ends as many taps after the last output FIR as the input has.
    EXPECT_EQ(s.size(), s.posOutputFirBlock(2) + 4 * 4 + 4 * 3);

    const File file(s);
    const DeviceBlock device = file.deviceBlock();
    EXPECT_EQ(device.completeFirLength(), 14);
    EXPECT_EQ(device.output(1).firLength(), 5);
    EXPECT_EQ(device.input().firLength(), 3);
    EXPECT_EQ(u16(file.bytes(), 60 + 48), 14);
}

TEST_F(RdmxAddressSchemer, beamBlobLengthIsRoundedUpToWords)
{
    const AddressSchemer s = schemer(1, {0}, 0, 5, {0, 0}, {0, 0});
    EXPECT_EQ(s.posFirArea() - s.posBeamBlobBlock(), 8u);
    const File file(s);
    EXPECT_EQ(file.deviceBlock().beamBlobLength(), 5);
}

TEST_F(RdmxAddressSchemer, bandLimitersTakeTheirCountsByGlobalIndex)
{
    const AddressSchemer s = schemer(2, {0, 0}, 0, 1, {1, 0, 2, 3}, {0, 4, 1, 0});
    const File file(s);
    const OutputBlock second = file.deviceBlock().output(1);
    EXPECT_EQ(second.bandPeaklimiter(0).nBiquads(), 2);
    EXPECT_EQ(second.bandPeaklimiter(1).nBiquads(), 3);
    EXPECT_EQ(second.bandRmslimiter(0).nBiquads(), 1);
    EXPECT_EQ(file.deviceBlock().output(0).bandRmslimiter(1).nBiquads(), 4);

    // Peak biquads of limiter g start after those of limiters 0 .. g-1; the RMS biquads follow.
    const auto offset
        = [&](const char *p) { return quint32(p - second.pointerCorrection().imageStart); };
    const quint32 peakStart = s.posBandPeaklimiterBiquadBlock(0);
    EXPECT_EQ(offset(second.bandPeaklimiter(1).rawBiquad(0)), peakStart + 12 * (1 + 0 + 2));
    EXPECT_EQ(s.posBandRmslimiterBiquadBlock(0), peakStart + 12 * 6);
    EXPECT_EQ(offset(second.bandRmslimiter(0).rawBiquad(0)), peakStart + 12 * (6 + 0 + 4));
    EXPECT_EQ(s.posComponentSpecMiniBlock(), peakStart + 12 * (6 + 5));
}

TEST_F(RdmxAddressSchemer, positionsOutsideTheImageFailOnFirstAccess)
{
    const AddressSchemer s = schemer(1, {2}, 0, 1, {0, 0}, {0, 0});
    QByteArray image = File(s).bytes();

    QByteArray farOutputs = image;
    Lzk::storeLe<quint32>(farOutputs.data() + 60 + 8, quint32(image.size() - 20));
    const File outputs(farOutputs);
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { outputs.deviceBlock().output(0); }),
              QStringLiteral("pointer<RdmxBin::tOutput> out of bounds"));

    QByteArray longFir = image;
    Lzk::storeLe<quint16>(longFir.data() + 152 + 46, quint16(3)); // one tap past the area
    const File fir(longFir);
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fir.deviceBlock().output(0).fir(); }),
              QStringLiteral("arrayPointer<float> out of bounds"));

    QByteArray unterminated = image;
    unterminated.replace(int(s.posNameBlock()), 24, QByteArray(24, 'x'));
    const File name(unterminated);
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { name.deviceBlock().name(); }),
              QStringLiteral("Name misses 0 termination"));
}
