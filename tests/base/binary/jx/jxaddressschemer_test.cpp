#include "jxtestpresets.h"

#include <base/binary/jx/jxaddressschemer.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

using JxBin::AddressSchemer;

namespace {

// A description that holds only the counts the schemer reads.
std::unique_ptr<Lzk::PresetDescription> countsDescription(int nInputs, int nBeams, int nAngles)
{
    auto d = std::make_unique<Lzk::PresetDescription>(nullptr);
    d->setRootTag(QStringLiteral("configuration"));
    for (const char *tag : {"configuration",
                            "device",
                            "input",
                            "output",
                            "eq",
                            "xhardwareinput",
                            "beam-parameter",
                            "mount-angle"})
        d->createTreeItemDescription(tag, tag, QMetaType::Void);
    d->connectTreeItemProperties("configuration", "device", 1, 1);
    d->connectTreeItemProperties("device", "input", 1, nInputs);
    d->connectTreeItemProperties("device", "xhardwareinput", 1, 3);
    if (nBeams > 0)
        d->connectTreeItemProperties("device", "beam-parameter", 0, nBeams);
    if (nAngles > 0)
        d->connectTreeItemProperties("device", "mount-angle", 0, nAngles);
    d->connectTreeItemProperties("input", "eq", 8, 8);
    d->connectTreeItemProperties("output", "eq", 8, 8);
    return d;
}

} // namespace

class JxAddressSchemer : public JxDefinitions
{};

TEST_F(JxAddressSchemer, twoOutputsGiveTheWorkedPositions)
{
    const AddressSchemer s(*s_jx, 2);
    EXPECT_EQ(s.nInputs(), 1);
    EXPECT_EQ(s.nHardwareInputs(), 3);
    EXPECT_EQ(s.nBiquadsInput(), 8);
    EXPECT_EQ(s.nBiquadsOutput(), 8);
    EXPECT_EQ(s.nBeams(), 0);
    EXPECT_EQ(s.posDeviceBlock(), 60u);
    EXPECT_EQ(s.posInputs(), 96u);
    EXPECT_EQ(s.posOutputs(), 124u);
    EXPECT_EQ(s.posDeviceLimiter(), 188u);
    EXPECT_EQ(s.posHardwareInputs(), 196u);
    EXPECT_EQ(s.posInputBiquadBlock(0), 220u);
    EXPECT_EQ(s.posOutputBiquadBlock(0), 316u);
    EXPECT_EQ(s.posOutputBiquadBlock(1), 412u);
    EXPECT_EQ(s.posOutputLimiterBiquadBlock(0, 0), 508u);
    EXPECT_EQ(s.posOutputLimiterBiquadBlock(1, 3), 508u + 7 * 12);
    EXPECT_EQ(s.posOutputLimiterBlock(0), 604u);
    EXPECT_EQ(s.posOutputLimiterBlock(1), 652u);
    EXPECT_EQ(s.posInputLimiterBlock(0), 604u);
    EXPECT_EQ(s.posBeamArea(), 700u);
    EXPECT_EQ(s.posMountAngles(), 956u);
    EXPECT_EQ(s.posInputFirBlock(0), 956u);
    EXPECT_EQ(s.posOutputFirBlock(0), 5052u);
    EXPECT_EQ(s.posOutputFirBlock(1), 7100u);
    EXPECT_EQ(s.posNameBlock(), 9148u);
    EXPECT_EQ(s.posInputName(0), 9172u);
    EXPECT_EQ(s.posOutputName(0), 9196u);
    EXPECT_EQ(s.posOutputName(1), 9220u);
    EXPECT_EQ(s.size(), 9244u);
}

TEST_F(JxAddressSchemer, sizeGrowsByOneOutputBlockPerOutput)
{
    for (int n : {0, 1, 2, 8, 255}) {
        SCOPED_TRACE(n);
        const AddressSchemer s(*s_jx, quint8(n));
        EXPECT_EQ(s.size(), 4652u + 2296u * quint32(n));
        EXPECT_EQ(s.posNameBlock(), 4604u + 2272u * quint32(n));
    }
    EXPECT_EQ(AddressSchemer(*s_jx, 1).size(), 6948u);
}

TEST_F(JxAddressSchemer, beamAreaAndMountAnglesFollowTheDescription)
{
    struct Case
    {
        int nBeams;
        int nAngles;
        quint32 beamArea;
        quint32 angleArea;
    };
    const Case cases[]
        = {{0, 0, 256, 0}, {3, 0, 36, 0}, {0, 1, 256, 4}, {0, 2, 256, 4}, {2, 3, 24, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nBeams << " beams, " << c.nAngles << " angles");
        const auto d = countsDescription(1, c.nBeams, c.nAngles);
        const AddressSchemer s(*d, 2);
        EXPECT_EQ(s.nBeams(), c.nBeams);
        EXPECT_EQ(s.nMountAngles(), c.nAngles);
        EXPECT_EQ(s.posMountAngles() - s.posBeamArea(), c.beamArea);
        EXPECT_EQ(s.posInputFirBlock(0) - s.posMountAngles(), c.angleArea);
    }
}

TEST_F(JxAddressSchemer, inputsShareTheEmptyLimiterArea)
{
    const auto d = countsDescription(3, 0, 0);
    const AddressSchemer s(*d, 2);
    ASSERT_EQ(s.nInputs(), 3);
    for (quint8 i = 0; i < 3; ++i) {
        EXPECT_EQ(s.posInputLimiterBlock(i), s.posOutputLimiterBlock(0));
        EXPECT_EQ(s.posInputBiquadBlock(i), s.posInputBiquadBlock(0) + i * 96u);
        EXPECT_EQ(s.posInputFirBlock(i), s.posInputFirBlock(0) + i * 4096u);
        EXPECT_EQ(s.posInputName(i), s.posNameBlock() + 24u * (i + 1u));
    }
    EXPECT_EQ(s.posOutputName(0), s.posNameBlock() + 24u * 4);
}

// The header and the device record of a new image, at their byte offsets.
TEST_F(JxAddressSchemer, newImageCarriesHeaderCountsAndPositions)
{
    const auto preset = makePreset(2);
    const QByteArray image = toImage(*preset);
    ASSERT_EQ(image.size(), 9244);
    EXPECT_EQ(at<quint32>(image, 4), 9244u - 60u);
    EXPECT_EQ(at<quint32>(image, 8), 2u);      // file version
    EXPECT_EQ(at<quint32>(image, 16), 9148u);  // name block
    EXPECT_EQ(at<quint32>(image, 20), 0u);     // no group block
    EXPECT_EQ(at<quint32>(image, 24), 60u);    // device block
    EXPECT_EQ(at<qint32>(image, 28), 251);     // preset type
    EXPECT_EQ(at<quint16>(image, 44), 0xFFFF); // CRC of nothing
    EXPECT_EQ(at<quint16>(image, 48), 0);
    EXPECT_EQ(at<quint16>(image, 50), 0x8000);        // valid, nothing more
    const quint8 counts[] = {8, 8, 0, 4, 1, 2, 1, 0}; // offsets 52 to 59
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(quint8(image.at(52 + k)), counts[k]) << "header byte " << 52 + k;

    const quint32 devicePositions[] = {956, 9148, 96, 124, 700, 188, 196};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(at<quint32>(image, 60 + 4 * k), devicePositions[k]) << "device field " << k;
    EXPECT_EQ(quint8(image.at(60 + 31)), 0); // beams
    EXPECT_EQ(quint8(image.at(60 + 33)), 3); // hardware inputs
    EXPECT_EQ(quint8(image.at(60 + 34)), 1); // biquads per band limiter

    EXPECT_EQ(at<quint32>(image, 96 + 4), 220u);  // input biquads
    EXPECT_EQ(at<quint32>(image, 96 + 8), 604u);  // input limiters
    EXPECT_EQ(at<quint32>(image, 96 + 12), 956u); // input FIR
    const quint32 output1[] = {9220, 412, 652, 7100};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(at<quint32>(image, 156 + 4 * k), output1[k]) << "output 1 field " << k;
    EXPECT_EQ(quint8(image.at(124 + 30)), 0); // group number
    EXPECT_EQ(quint8(image.at(156 + 30)), 0);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(at<quint32>(image, 652 + 12 * b), 508u + (4 + b) * 12u) << "band limiter " << b;
    EXPECT_EQ(image.mid(9172, 24), QByteArray(24, '\0')); // input name stays empty
}
