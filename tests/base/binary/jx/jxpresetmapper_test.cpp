#include "jxtestpresets.h"

#include <base/binary/dsprecords.h>

#include <functional>
#include <tests/support/logcapture.h>
#include <tests/support/exceptionmessage.h>

using Lzk::DPreset;
using Lzk::TreeItem;

namespace {

QList<float> ramp(int n)
{
    QList<float> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = 0.001f * float(i + 1) - 0.25f;
    return values;
}

QList<float> firOf(const TreeItem &channel)
{
    return channel.childData(u"fir", 0).value<QList<float>>();
}

// Offsets in an image of two outputs.
constexpr int inputRecord = 96;
constexpr int outputRecord0 = 124;
constexpr int outputRecord1 = 156;
constexpr int hardwareInput0 = 196;
constexpr int deviceRecord = 60;

} // namespace

class JxPresetMapper : public JxDefinitions
{
protected:
    // Every kind of field away from its default, so a field that is lost or swapped shows.
    static std::unique_ptr<DPreset> richPreset()
    {
        auto preset = makePreset(2);
        TreeItem *device = preset->deviceItem();
        device->setChildData(u"samplerate", 96000);
        device->setChildData(u"algorithm-id", 7);
        device->setChildData(u"algorithm-version", 3);
        device->setChildData(u"beam-blob", QStringLiteral("beams:1,2,3"));
        TreeItem *power = device->child(u"powerlimiter", 0);
        power->setChildData(u"active", true);
        power->setChildData(u"powerthreshold", 800.0);
        power->setChildData(u"timeconstant", 20.0);
        power->setChildData(u"release-rate", 5.5);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("xhardwareinput"), 3);
        TreeItem *hw = device->child(u"xhardwareinput", 2);
        hw->setChildData(u"jx-inputtype", 2);   // Dante
        hw->setChildData(u"stereo-channel", 1); // Right
        hw->setChildData(u"active", true);
        hw->setChildData(u"aesspdifswitch", true);
        hw->setChildData(u"gain", 6.0);

        TreeItem *in = input(*preset);
        in->setChildData(u"gain", -6.5);
        in->setChildData(u"delay", 48);
        in->setChildData(u"mute", true);
        in->setChildData(u"phase-inversion", true);
        in->setChildData(u"attenuate", true);
        in->setChildData(u"pilot-active", true);
        in->setChildData(u"pilot-frequency", 1000.0);
        in->setChildData(u"pilot-threshold", -20);
        in->setChildData(u"fir", QVariant::fromValue(ramp(100)));
        TreeItem *eq = in->child(u"eq", 2);
        eq->setChildData(u"frequency", 250.0);
        eq->setChildData(u"gain", -3.0);
        eq->setChildData(u"quality", 2.0);
        eq->setChildData(u"eqtype", 6); // Low Shelf 12
        eq->setChildData(u"active", true);

        for (int o = 0; o < 2; ++o) {
            TreeItem *out = output(*preset, o);
            out->setChildData(u"name", o == 0 ? QStringLiteral("Left") : QStringLiteral("Right"));
            out->setChildData(u"delay", 10 + o);
            out->setChildData(u"maxv", 2.29 + o);
            out->setChildData(u"impedance", 4.0 + o);
            out->setChildData(u"extgain", 33.6);
            out->setChildData(u"maxw", 5000.0 - o);
            out->setChildData(u"mute", o == 1);
            out->setChildData(u"ignoredbypowerlimiter", o == 1);
            out->child(u"eq", 7)->setChildData(u"frequency", 8000.0 + o);
            for (int k = 0; k < 2; ++k) {
                out->child(u"band-peaklimiter", k)->setChildData(u"powerthreshold", 101.0 + k);
                out->child(u"band-rmslimiter", k)->setChildData(u"powerthreshold", 201.0 + k);
                out->child(u"band-rmslimiter", k)->setChildData(u"active", true);
            }
        }
        output(*preset, 0)->setChildData(u"fir", QVariant::fromValue(ramp(512)));
        return preset;
    }
};

TEST_F(JxPresetMapper, roundTripKeepsEveryFieldAndBytes)
{
    const auto preset = richPreset();
    const QByteArray image = toImage(*preset);
    const auto back = fromImage(image);
    EXPECT_EQ(back->presetTypeId(), jx251);
    EXPECT_EQ(toImage(*back), image);

    const TreeItem *device = back->deviceItem();
    EXPECT_EQ(device->childData(u"samplerate", 0).toInt(), 96000);
    EXPECT_EQ(device->childData(u"name", 0).toString(), QStringLiteral("Test preset"));
    EXPECT_EQ(device->childData(u"beam-blob", 0).toString(), QStringLiteral("beams:1,2,3"));
    EXPECT_EQ(device->child(u"powerlimiter", 0)->childData(u"release-rate", 0).toDouble(), 5.5);
    ASSERT_EQ(device->childCountByXmlTag(u"xhardwareinput"), 3);
    const TreeItem *hw = device->child(u"xhardwareinput", 2);
    EXPECT_EQ(hw->childData(u"jx-inputtype", 0).toInt(), 2);
    EXPECT_EQ(hw->childData(u"stereo-channel", 0).toInt(), 1);
    EXPECT_TRUE(hw->childData(u"aesspdifswitch", 0).toBool());

    const TreeItem *in = input(*back);
    EXPECT_EQ(in->childData(u"gain", 0).toDouble(), -6.5);
    EXPECT_EQ(in->childData(u"pilot-frequency", 0).toDouble(), 1000.0);
    EXPECT_EQ(in->childData(u"pilot-threshold", 0).toInt(), -20);
    EXPECT_TRUE(in->childData(u"attenuate", 0).toBool());
    const QList<float> inFir = firOf(*in);
    ASSERT_EQ(inFir.size(), 1024);
    EXPECT_EQ(inFir.mid(0, 100), ramp(100));
    EXPECT_EQ(inFir.mid(100), QList<float>(924, 0.0f));
    const TreeItem *eq = in->child(u"eq", 2);
    EXPECT_EQ(eq->childData(u"eqtype", 0).toInt(), 6);
    EXPECT_EQ(eq->childData(u"quality", 0).toDouble(), 2.0);

    ASSERT_EQ(device->childCountByXmlTag(u"output"), 2);
    for (int o = 0; o < 2; ++o) {
        SCOPED_TRACE(o);
        const TreeItem *out = output(*back, o);
        EXPECT_DOUBLE_EQ(out->childData(u"maxv", 0).toDouble(), 2.29 + o);
        EXPECT_EQ(out->childData(u"extgain", 0).toDouble(), 33.6);
        EXPECT_EQ(out->childData(u"mute", 0).toBool(), o == 1);
        // Written and read back alike, not left at its default.
        EXPECT_EQ(out->childData(u"ignoredbypowerlimiter", 0).toBool(), o == 1);
        EXPECT_EQ(out->child(u"eq", 7)->childData(u"frequency", 0).toDouble(), 8000.0 + o);
        EXPECT_EQ(firOf(*out).size(), 512);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(
                out->child(u"band-peaklimiter", k)->childData(u"powerthreshold", 0).toDouble(),
                101.0 + k);
            EXPECT_EQ(out->child(u"band-rmslimiter", k)->childData(u"powerthreshold", 0).toDouble(),
                      201.0 + k);
        }
    }
    EXPECT_EQ(output(*back, 1)->childData(u"name", 0).toString(), QStringLiteral("Right"));
    EXPECT_EQ(firOf(*output(*back, 0)), ramp(512));
}

TEST_F(JxPresetMapper, fieldsHoldTheDeviceIntegers)
{
    struct Case
    {
        const char *what;
        std::function<void(DPreset &)> set;
        int offset;
        int width;
        quint32 raw;
    };
    auto inputValue = [](const char *tag, QVariant v) {
        return [=](DPreset &p) { input(p)->setChildData(QString::fromLatin1(tag), v); };
    };
    auto outputValue = [](const char *tag, QVariant v) {
        return [=](DPreset &p) { output(p, 0)->setChildData(QString::fromLatin1(tag), v); };
    };
    auto deviceValue = [](const char *tag, QVariant v) {
        return [=](DPreset &p) { p.deviceItem()->setChildData(QString::fromLatin1(tag), v); };
    };
    const Case cases[] = {
        {"input gain -6.5 dB", inputValue("gain", -6.5), inputRecord + 16, 2, 735},
        {"input gain 0 dB", inputValue("gain", 0.0), inputRecord + 16, 2, 800},
        {"input gain +20 dB", inputValue("gain", 20.0), inputRecord + 16, 2, 1000},
        {"pilot 19000 Hz", inputValue("pilot-frequency", 19000.0), inputRecord, 2, 38000},
        {"pilot -10 dBFS", inputValue("pilot-threshold", -10), inputRecord + 2, 1, 10},
        {"maxv 2.29 V", outputValue("maxv", 2.29), outputRecord0 + 22, 2, 229},
        {"impedance 4 Ohm", outputValue("impedance", 4.0), outputRecord0 + 24, 2, 400},
        {"extgain 33.6 dB", outputValue("extgain", 33.6), outputRecord0 + 20, 2, 336},
        {"maxw 5000 W", outputValue("maxw", 5000.0), outputRecord0 + 26, 2, 5000},
        {"samplerate 48000", deviceValue("samplerate", 48000), deviceRecord + 29, 1, 1},
        {"samplerate 192000", deviceValue("samplerate", 192000), deviceRecord + 29, 1, 5},
        {"hardware gain 6 dB",
         [](DPreset &p) {
             p.deviceItem()->child(u"xhardwareinput", 0)->setChildData(u"gain", 6.0);
         },
         hardwareInput0,
         2,
         860},
        {"Left + Right sets only bit 3",
         [](DPreset &p) {
             p.deviceItem()->child(u"xhardwareinput", 0)->setChildData(u"stereo-channel", 2);
         },
         hardwareInput0 + 2,
         2,
         0x0008},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto preset = makePreset(2);
        c.set(*preset);
        const QByteArray image = toImage(*preset);
        const quint32 raw
            = c.width == 1 ? quint8(image.at(c.offset)) : at<quint16>(image, c.offset);
        EXPECT_EQ(raw, c.raw);
    }
}

TEST_F(JxPresetMapper, readsStoredNumbersBack)
{
    QByteArray image = toImage(*makePreset(2));
    put<quint16>(image, inputRecord + 16, 800);
    put<quint8>(image, inputRecord + 2, 10);
    put<quint16>(image, hardwareInput0 + 2, 0x000C); // both channel bits
    put<quint16>(image, hardwareInput0 + 8 + 2, 0x0004);
    const auto preset = fromImage(image);
    EXPECT_EQ(input(*preset)->childData(u"gain", 0).toDouble(), 0.0);
    EXPECT_EQ(input(*preset)->childData(u"pilot-threshold", 0).toInt(), -10);
    const TreeItem *device = preset->deviceItem();
    // "Left + Right" wins over "Right".
    EXPECT_EQ(device->child(u"xhardwareinput", 0)->childData(u"stereo-channel", 0).toInt(), 2);
    EXPECT_EQ(device->child(u"xhardwareinput", 1)->childData(u"stereo-channel", 0).toInt(), 1);
}

TEST_F(JxPresetMapper, olderFileVersionsLeaveTheirMissingFieldsAtDefaults)
{
    const auto preset = richPreset();
    QByteArray image = toImage(*preset);
    put<quint32>(image, 8, 1);
    auto v1 = fromImage(image);
    EXPECT_FALSE(input(*v1)->childData(u"pilot-active", 0).toBool());
    EXPECT_EQ(input(*v1)->childData(u"pilot-frequency", 0).toDouble(), 19000.0);
    EXPECT_EQ(
        output(*v1, 0)->child(u"band-rmslimiter", 1)->childData(u"powerthreshold", 0).toDouble(),
        202.0);

    put<quint32>(image, 8, 0);
    auto v0 = fromImage(image);
    EXPECT_EQ(
        output(*v0, 0)->child(u"band-rmslimiter", 1)->childData(u"powerthreshold", 0).toDouble(),
        1000.0);
    EXPECT_FALSE(output(*v0, 0)->child(u"band-rmslimiter", 1)->childData(u"active", 0).toBool());
}

TEST_F(JxPresetMapper, refusesImagesByHeaderFlags)
{
    QByteArray image = toImage(*makePreset(1));
    put<quint16>(image, 50, 0);
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(image); }),
              QStringLiteral("File not valid"));
    put<quint16>(image, 50, 0xC000);
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(image); }),
              QStringLiteral("Biquads already calculated"));
}

TEST_F(JxPresetMapper, skippedRecordsLeaveNoGap)
{
    auto preset = makePreset(3);
    for (int o = 0; o < 3; ++o)
        output(*preset, o)->setChildData(u"name", QStringLiteral("Out %1").arg(o));
    QByteArray image = toImage(*preset);
    put<quint16>(image, 124 + 32 + 28, 0); // output 1 not present
    const auto back = fromImage(image);
    ASSERT_EQ(back->deviceItem()->childCountByXmlTag(u"output"), 2);
    EXPECT_EQ(output(*back, 0)->childData(u"name", 0).toString(), QStringLiteral("Out 0"));
    EXPECT_EQ(output(*back, 1)->childData(u"name", 0).toString(), QStringLiteral("Out 2"));

    // An EQ record without both markers gives no item; the structure correction restores the
    // count the definition demands.
    image = toImage(*makePreset(2));
    put<quint16>(image, 220 + 4, 0x8000);
    EXPECT_EQ(input(*fromImage(image))->childCountByXmlTag(u"eq"), 8);
}

TEST_F(JxPresetMapper, structuralFaultsOfAnImageAreRefused)
{
    struct Case
    {
        const char *what;
        int offset;
        quint8 value;
        QString message;
    };
    const Case cases[] = {
        // The definition allows three hardware inputs.
        {"four hardware inputs", deviceRecord + 33, 4, QStringLiteral("Failed to build tree.")},
        {"two biquads per band limiter",
         deviceRecord + 34,
         2,
         QStringLiteral("2 biquads per band limiter exceed the 1 of the family")},
        {"five band limiters per output",
         55,
         5,
         QStringLiteral("5 band limiters per output exceed the 4 of the family")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray image = toImage(*makePreset(2));
        image[c.offset] = char(c.value);
        EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(image); }), c.message);
    }
    QByteArray planted = toImage(*makePreset(2));
    put<quint32>(planted, outputRecord1, 0xFFFFFF00); // name position past the end
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(planted); }),
              QStringLiteral("arrayPointer<char> out of bounds"));
    QByteArray unterminated = toImage(*makePreset(2));
    unterminated.replace(9196, 24, QByteArray(24, 'x'));
    EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { fromImage(unterminated); }),
              QStringLiteral("Name misses 0 termination"));
}

TEST_F(JxPresetMapper, textFieldsKeepTheirTerminator)
{
    auto preset = makePreset(2);
    const QString name22(22, QLatin1Char('n'));
    output(*preset, 0)->setChildData(u"name", name22);
    preset->deviceItem()->setChildData(u"name", QString());
    preset->deviceItem()->setChildData(u"beam-blob", QString(255, QLatin1Char('b')));
    const QByteArray image = toImage(*preset);
    EXPECT_EQ(image.mid(9196, 24), name22.toLatin1() + QByteArray(2, '\0'));
    EXPECT_EQ(image.mid(9148, 24), QByteArray(24, '\0'));
    const auto back = fromImage(image);
    EXPECT_EQ(output(*back, 0)->childData(u"name", 0).toString(), name22);
    EXPECT_EQ(back->deviceItem()->childData(u"name", 0).toString(), QString());
    EXPECT_EQ(back->deviceItem()->childData(u"beam-blob", 0).toString().size(), 255);

    const JxBin::PresetBinaryFileMapper mapper(s_jx);
    const QByteArray renamed = mapper.patchPresetName(image, QStringLiteral("Renamed"));
    EXPECT_EQ(fromImage(renamed)->deviceItem()->childData(u"name", 0).toString(),
              QStringLiteral("Renamed"));
    EXPECT_THROW(mapper.patchPresetName(image, QString(24, QLatin1Char('r'))),
                 Lzk::TreeExportFailure);
}

// What the image has no room for is refused before an image exists, never cut or written
// into the neighbouring block.
TEST_F(JxPresetMapper, refusesWhatDoesNotFit)
{
    struct Case
    {
        const char *what;
        std::function<void(DPreset &)> change;
        const char *messageStart;
    };
    const Case cases[] = {
        {"input FIR of 1025",
         [](DPreset &p) { input(p)->setChildData(u"fir", QVariant::fromValue(ramp(1025))); },
         "FIR of 1025 coefficients does not fit into an area of 1024"},
        {"output FIR of 513",
         [](DPreset &p) { output(p, 1)->setChildData(u"fir", QVariant::fromValue(ramp(513))); },
         "FIR of 513 coefficients does not fit into an area of 512"},
        {"beam blob of 256",
         [](DPreset &p) {
             p.deviceItem()->setChildData(u"beam-blob", QString(256, QLatin1Char('b')));
         },
         "Text of \"beam-blob\" does not fit into 256 bytes"},
        {"output name of 24",
         [](DPreset &p) { output(p, 0)->setChildData(u"name", QString(24, QLatin1Char('n'))); },
         "Text of \"name\" does not fit into 24 bytes"},
        {"256 outputs",
         [](DPreset &p) { p.setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), 256); },
         "Preset has 256 outputs; an image holds at most 255"},
        {"two biquads in a band limiter",
         [](DPreset &p) {
             TreeItem *limiter = output(p, 0)->child(u"band-rmslimiter", 1);
             limiter->addChild(limiter->child(u"eq", 0)->clone().release());
         },
         "2 band-limiter biquads"},
        {"nine input EQs",
         [](DPreset &p) { input(p)->addChild(input(p)->child(u"eq", 0)->clone().release()); },
         "9 biquads"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto preset = makePreset(2);
        c.change(*preset);
        const QString message = ZkTest::messageOf<Lzk::TreeExportFailure>([&] { toImage(*preset); });
        EXPECT_TRUE(message.startsWith(QLatin1StringView(c.messageStart))) << message.toStdString();
    }
    auto full = makePreset(2);
    input(*full)->setChildData(u"fir", QVariant::fromValue(ramp(1024)));
    output(*full, 1)->setChildData(u"fir", QVariant::fromValue(ramp(512)));
    EXPECT_EQ(firOf(*input(*fromImage(toImage(*full)))), ramp(1024));
}

TEST_F(JxPresetMapper, valueTheItemAllowsButTheFieldCannotHoldIsClamped)
{
    auto preset = makePreset(1);
    preset->deviceItem()->setChildData(u"algorithm-id", 300);
    ZkTest::LogCapture capture;
    const QByteArray image = toImage(*preset);
    EXPECT_EQ(quint8(image.at(deviceRecord + 30)), 255);
    ASSERT_EQ(capture.warnings().size(), 1);
    EXPECT_TRUE(capture.warnings().front().contains(QLatin1StringView("algorithm-id")));
}

TEST_F(JxPresetMapper, bandLimitersFillTheirRecordsInChildOrder)
{
    const QByteArray image = toImage(*makePreset(2));
    const Lzk::LimiterType expected[] = {Lzk::LimiterType::Peak,
                                         Lzk::LimiterType::Peak,
                                         Lzk::LimiterType::Rms,
                                         Lzk::LimiterType::Rms};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(Lzk::LimiterFlags::type(quint8(image.at(604 + 12 * b + 10))), expected[b]) << b;
}
