#include "zprtestpresets.h"

#include <base/binary/binaryerrors.h>
#include <base/core/littleendian.h>

using namespace ZprBin;
using Lzk::TreeExportFailure;
using Lzk::TreeImportFailure;

namespace {

class ZprLayout : public ZprDefinitions
{};

// Offset of a pointer into the image.
qint64 at(const File &file, const char *p)
{
    return file.fileBlock().pointerCorrection().offsetOfPointer(p);
}

} // namespace

TEST_F(ZprLayout, moduleExampleHasTheWorkedPositions)
{
    const AddressSchemer s(s_zpr, 2, 2, 2, {512, 512});
    EXPECT_EQ(s.posDeviceBlock(), 60u);
    EXPECT_EQ(s.posInputBlock(), 112u);
    EXPECT_EQ(s.posOutputBlock(), 168u);
    EXPECT_EQ(s.posPowerlimiterBlock(), 288u);
    EXPECT_EQ(s.posDeviceHardwareoutputBlock(), 296u);
    EXPECT_EQ(s.posInputBiquadBlock(0), 304u);
    EXPECT_EQ(s.posInputBiquadBlock(1), 304u + 240u);
    EXPECT_EQ(s.posOutputBiquadBlock(0), 784u);
    EXPECT_EQ(s.posOutputBiquadBlock(1), 784u + 384u);
    EXPECT_EQ(s.posOutputFilterBlock(0), 1552u);
    EXPECT_EQ(s.posOutputCrossoverFirBlock(0), 1600u);
    EXPECT_EQ(s.posOutputBandPeaklimiterBlock(0), 1632u);
    EXPECT_EQ(s.posOutputBandRmslimiterBlock(0), 1680u);
    EXPECT_EQ(s.posBandPeaklimiterBiquadBlock(0), 1728u);
    EXPECT_EQ(s.posBandRmslimiterBiquadBlock(0), 1776u);
    EXPECT_EQ(s.posNameBlock(), 1824u);
    EXPECT_EQ(s.posFirArea(), 1848u);
    EXPECT_EQ(s.posOutputFirBlock(1), 1848u + 4u * 512u);
    EXPECT_EQ(s.size(), 5944u);
    EXPECT_EQ(s.partialCrcLength(), 1848u);
    EXPECT_EQ(s.completeFirLength(), 1024);
    EXPECT_EQ(s.nBiquadsInput(), 20);
    EXPECT_EQ(s.nBiquadsOutput(), 32);
    EXPECT_EQ(s.nLimiterOutput(), 4);
    EXPECT_EQ(s.nFilters(), 3);

    const File file(s);
    const Lzk::FileBlock header = file.fileBlock();
    EXPECT_EQ(header.size(), 5884u);
    EXPECT_EQ(header.nameBlockPosition(), 1824u);
    const DeviceBlock device = file.deviceBlock();
    EXPECT_EQ(device.completeFirLength(), 1024);
    EXPECT_EQ(at(file, device.rawInput(1)), 140);
    EXPECT_EQ(at(file, device.rawOutput(1)), 228);
    EXPECT_EQ(at(file, device.rawPowerlimiter()), 288);
    EXPECT_EQ(at(file, device.rawHardwareoutput(1)), 300);
    EXPECT_EQ(at(file, device.input(1).rawBiquad(0)), 544);
    const OutputBlock out1 = device.output(1);
    EXPECT_EQ(out1.firLength(), 512);
    EXPECT_EQ(at(file, out1.rawBiquad(31)), 784 + 384 + 31 * 12);
    EXPECT_EQ(at(file, out1.rawFilter(0)), 1552 + 24);
    EXPECT_EQ(at(file, out1.rawCrossoverFir()), 1616);
    // Limiter k of blocks 13 and 14 counts over the whole device: output 1, limiter 1 is k 3.
    EXPECT_EQ(at(file, out1.bandPeaklimiter(1).rawBiquad()), 1728 + 3 * 12);
    EXPECT_EQ(at(file, out1.bandRmslimiter(1).rawBiquad()), 1776 + 3 * 12);
}

TEST_F(ZprLayout, definitionWithoutHardwareOutputs)
{
    const AddressSchemer s(s_wbrn2, 1, 6, 0, QList<quint16>(6, 0));
    EXPECT_EQ(s.posPowerlimiterBlock(), 500u);
    // Block 6 is empty: the input biquads follow the power limiter's 8 bytes.
    EXPECT_EQ(s.posInputBiquadBlock(0), 508u);
    EXPECT_EQ(s.posNameBlock(), 3868u);
    EXPECT_EQ(s.posFirArea(), 3892u);
    EXPECT_EQ(s.size(), 3892u);
}

TEST_F(ZprLayout, firPositions)
{
    const AddressSchemer s(s_zpr, 1, 3, 1, {0, 100, 0});
    // A length-0 output shares its position with the next one and owns no bytes.
    EXPECT_EQ(s.posOutputFirBlock(0), s.posFirArea());
    EXPECT_EQ(s.posOutputFirBlock(1), s.posFirArea());
    EXPECT_EQ(s.posOutputFirBlock(2), s.posFirArea() + 400u);
    EXPECT_EQ(s.size(), s.posFirArea() + 400u);

    const AddressSchemer none(s_zpr, 1, 2, 1, {0, 0});
    EXPECT_EQ(none.size(), none.posFirArea());
}

TEST_F(ZprLayout, refusesFirLengthsTheCounterCannotHold)
{
    EXPECT_NO_THROW(AddressSchemer(s_zpr, 1, 2, 1, {65000, 535}));
    EXPECT_THROW(AddressSchemer(s_zpr, 1, 2, 1, {65000, 536}), TreeExportFailure);
    EXPECT_THROW(AddressSchemer(s_zpr, 1, 2, 1, {10}), TreeExportFailure);
}

TEST_F(ZprLayout, deviceStatusLinksAndName)
{
    File file(AddressSchemer(s_zpr, 8, 1, 1, {0}));
    DeviceBlock device = file.deviceBlock();
    for (int n = 0; n < 7; ++n)
        device.setStereoLink(n, true);
    device.setStereoLink(3, false);
    EXPECT_EQ(device.value().stereoLinks, 0x77);

    device.setAutoPreDelay(true);
    device.setXoverType(5);
    device.setFallbackToAes(true);
    EXPECT_EQ(device.value().status, 0x0001 | (5 << 1) | 0x0040);
    EXPECT_EQ(device.xoverType(), 5);
    device.setAutoPreDelay(false);
    EXPECT_FALSE(device.isAutoPreDelay());
    EXPECT_TRUE(device.isFallbackToAes());

    const QString name22(22, QChar(u'x'));
    device.setName(name22);
    const QByteArray bytes = file.bytes();
    const qsizetype namePos = qsizetype(device.value().namePosition);
    EXPECT_EQ(bytes.mid(namePos, 24), name22.toLatin1() + QByteArray(2, '\0'));
    EXPECT_EQ(device.name(), name22);
    device.setName(QStringLiteral("Bühne"));
    EXPECT_EQ(device.name(), QStringLiteral("Bühne"));

    // A name that would leave no terminator is refused whole.
    EXPECT_THROW(device.setName(QString(24, QChar(u'y'))), TreeExportFailure);
    EXPECT_EQ(device.name(), QStringLiteral("Bühne"));
}

TEST_F(ZprLayout, outputStatusBits)
{
    File file(AddressSchemer(s_zpr, 1, 1, 1, {0}));
    OutputBlock out = file.deviceBlock().output(0);
    out.setMute(true);
    out.setLimiterType(3);
    out.setIsSpecial(true);
    out.setIsUserAmp(true);
    EXPECT_EQ(out.value().status, 0x0002 | 0x0030 | 0x0100 | 0x0400);
    out.setMute(false);
    EXPECT_EQ(out.limiterType(), 3);
    EXPECT_FALSE(out.isMute());
    EXPECT_TRUE(out.isIsSpecial());
}

TEST_F(ZprLayout, unterminatedNameFails)
{
    const File fresh(AddressSchemer(s_zpr, 1, 1, 1, {4}));
    QByteArray unterminated = fresh.bytes();
    const qsizetype namePos = qsizetype(fresh.deviceBlock().value().namePosition);
    std::fill_n(unterminated.data() + namePos, 24, 'n');
    EXPECT_THROW(File(unterminated).deviceBlock().name(), TreeImportFailure);
}
