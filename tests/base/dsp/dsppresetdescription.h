#pragma once

#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <QStringList>

#include <memory>
#include <tests/support/presetdescriptionbuilder.h>

// A loudspeaker processor preset type built by hand with the item types, ranges, device
// steps and value lists of the shipped definitions, so values land on the same grid:
// configuration > device > samplerate (0..1), output (1..4);
// output > eq (0..12), filter (0..4), delay, delay-with-unit, gain, phase-inversion, fir,
//          crossover-fir (all 0..1);
// crossover-fir > its settings (0.., so a test can leave any out; addCrossoverFirSettings
//                 adds the full set) and eq (0..12).
// The settings of a crossover-fir item, single ones and those for both sides.
inline const char *const s_crossoverFirSingles[] = {"active",
                                                    "low-pass-only",
                                                    "target-delay",
                                                    "taps",
                                                    "smoothing-oct-fraction",
                                                    "equalize-measurement",
                                                    "target-spl",
                                                    "ir-windowing",
                                                    "use-optimizer"};
inline const char *const s_crossoverFirPairs[]
    = {"characteristic", "order", "frequency", "window-parameter", "window-type"};

// With plainCharacteristic the "characteristic" items hold plain integers, so that values
// outside the enumeration can be stored.
inline std::unique_ptr<Lzk::PresetDescription> makeDspPresetDescription(bool plainCharacteristic
                                                                        = false)
{
    using Lzk::TreeItemDescription;
    auto d = std::make_unique<Lzk::PresetDescription>(nullptr);
    ZkTest::PresetDescriptionBuilder b(
        *d, QStringLiteral("DspProcessor"), QStringLiteral("configuration"));
    b.groups(
        {"configuration", "device", "output", "eq", "filter", "delay-with-unit", "crossover-fir"});

    const int enumType = TreeItemDescription::EnumerationType;
    b.listed("samplerate",
             QMetaType::Int,
             {"44100", "48000", "88200", "96000", "176400", "192000"},
             "48000");
    b.listed("eqtype",
             enumType,
             {"Low Pass 6",
              "Low Pass 12",
              "High Pass 6",
              "High Pass 12",
              "Bell",
              "Low Shelf 6",
              "Low Shelf 12",
              "High Shelf 6",
              "High Shelf 12",
              "Allpass 6",
              "Allpass 12"},
             "Bell");
    b.listed("filtertype", enumType, {"Low Pass", "High Pass"}, "Low Pass");
    if (plainCharacteristic)
        b.numeric("characteristic", QMetaType::Int, 0, 100, 1, 0, 1);
    else
        b.listed("characteristic",
                 enumType,
                 {"Critical", "Bessel", "Butterworth", "Linkwitz-Riley"},
                 "Bessel");
    QStringList orders;
    for (int i = 1; i <= 16; ++i)
        orders << QString::number(i);
    b.listed("order", QMetaType::Int, orders, "2");
    b.listed("equalize-measurement", enumType, {"FR And Phase", "FR Only", "Off"}, "FR And Phase");
    b.listed("ir-windowing", enumType, {"Off", "Automatic", "Manual"}, "Automatic");
    b.listed("window-type", enumType, {"Tukey", "Planck"}, "Tukey");
    b.numeric("frequency", QMetaType::Double, 20, 24000, 2, 0, 1000.0);
    b.numeric("gain", QMetaType::Double, -80, 20, 10, 800, 0.0);
    b.numeric("quality", QMetaType::Double, 0.1, 1000, 400, 0, 0.7);
    b.numeric("delay", QMetaType::Int, 0, 65534, 1, 0, 0);
    b.numeric("delay-num", QMetaType::Double, 0, 2000, 1e6, 0, 0.0);
    b.numeric("delay-unit", QMetaType::Int, 0, 1, 1, 0, 0);
    b.numeric("taps", QMetaType::Int, 1, 65536, 1, 0, 512);
    b.numeric("target-delay", QMetaType::Double, 0, 1000, 10, 0, 5.0);
    b.numeric("target-spl", QMetaType::Double, 0, 200, 10, 0, 100.0);
    b.numeric("smoothing-oct-fraction", QMetaType::Int, 1, 48, 1, 0, 3);
    b.numeric("window-parameter", QMetaType::Double, 0, 1, 1000, 0, 0.5);
    for (const char *tag : {"active", "phase-inversion", "low-pass-only", "use-optimizer"})
        b.flag(tag);
    b.item("fir", "fir", TreeItemDescription::floatVectorType());

    b.connect("configuration", "device", 1, 1);
    b.connect("device", "samplerate", 0, 1);
    b.connect("device", "output", 1, 4);
    b.connect("output", "eq", 0, 12);
    b.connect("output", "filter", 0, 4);
    for (const char *tag :
         {"delay", "delay-with-unit", "gain", "phase-inversion", "fir", "crossover-fir"})
        b.connect("output", tag, 0, 1);
    b.connect("delay-with-unit", "delay-num", 1, 1);
    b.connect("delay-with-unit", "delay-unit", 1, 1);
    for (const char *tag : {"eqtype", "frequency", "gain", "quality", "active"})
        b.connect("eq", tag, 1, 1);
    for (const char *tag : {"filtertype", "frequency", "characteristic", "order", "active"})
        b.connect("filter", tag, 1, 1);
    for (const char *tag : s_crossoverFirSingles)
        b.connect("crossover-fir", tag, 0, 1);
    for (const char *tag : s_crossoverFirPairs)
        b.connect("crossover-fir", tag, 0, 2);
    b.connect("crossover-fir", "eq", 0, 12);
    return d;
}

// Completes the crossover-fir settings with the definitions' defaults.
inline void addCrossoverFirSettings(Lzk::TreeItem *crossoverFir)
{
    for (const char *tag : s_crossoverFirSingles) {
        if (!crossoverFir->hasChild(QString::fromUtf8(tag)))
            crossoverFir->createChild(QString::fromUtf8(tag));
    }
    for (const char *tag : s_crossoverFirPairs)
        crossoverFir->resizeChildArray(QString::fromUtf8(tag), 2);
}

// An EQ child of the item with the given settings.
inline Lzk::TreeItem *addEq(Lzk::TreeItem *parent,
                            int eqtype,
                            double frequencyHz,
                            double gainDb,
                            double quality,
                            bool active)
{
    Lzk::TreeItem *eq = parent->createChild(u"eq");
    eq->setChildData(u"eqtype", eqtype);
    eq->setChildData(u"frequency", frequencyHz);
    eq->setChildData(u"gain", gainDb);
    eq->setChildData(u"quality", quality);
    eq->setChildData(u"active", active);
    return eq;
}

// A crossover filter child of the item.
inline Lzk::TreeItem *addFilter(Lzk::TreeItem *parent,
                                int filtertype,
                                double frequencyHz,
                                int characteristic,
                                int order,
                                bool active)
{
    Lzk::TreeItem *filter = parent->createChild(u"filter");
    filter->setChildData(u"filtertype", filtertype);
    filter->setChildData(u"frequency", frequencyHz);
    filter->setChildData(u"characteristic", characteristic);
    filter->setChildData(u"order", order);
    filter->setChildData(u"active", active);
    return filter;
}
