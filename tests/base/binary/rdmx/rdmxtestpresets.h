#pragma once

#include <base/binary/rdmx/rdmxpresetmapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <QList>

#include <tests/base/presettree/shippeddescription.h>

inline constexpr Lzk::PresetTypeId rdmxPresetType{252};

// Presets of the shipped RDMX definition; read once per suite.
class RdmxDefinition : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_rdmx = readShippedDescription("rdmx.zkx").release(); }
    static void TearDownTestSuite()
    {
        delete s_rdmx;
        s_rdmx = nullptr;
    }

    static std::unique_ptr<Lzk::DPreset> makePreset(int nOutputs = 1)
    {
        auto preset = std::make_unique<Lzk::DPreset>(s_rdmx);
        preset->setPresetTypeId(rdmxPresetType);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        return preset;
    }
    static Lzk::TreeItem *device(const Lzk::DPreset &preset) { return preset.deviceItem(); }
    static Lzk::TreeItem *input(const Lzk::DPreset &preset)
    {
        return preset.deviceItem()->child(u"input", 0);
    }
    static Lzk::TreeItem *output(const Lzk::DPreset &preset, int i)
    {
        return preset.deviceItem()->child(u"output", i);
    }
    static Lzk::TreeItem *addEq(Lzk::TreeItem *parent, double frequencyHz, double gainDb)
    {
        Lzk::TreeItem *eq = parent->createChild(u"eq");
        eq->setChildData(u"frequency", frequencyHz);
        eq->setChildData(u"gain", gainDb);
        eq->setChildData(u"active", true);
        return eq;
    }
    static Lzk::TreeItem *addFilter(Lzk::TreeItem *output, int order, bool active = true)
    {
        Lzk::TreeItem *filter = output->createChild(u"filter");
        filter->setChildData(u"order", order);
        filter->setChildData(u"characteristic", 2); // Butterworth: every order is allowed
        filter->setChildData(u"frequency", 1200.0);
        filter->setChildData(u"active", active);
        return filter;
    }
    static QList<float> ramp(int n, float step = 0.125f)
    {
        QList<float> values;
        for (int i = 0; i < n; ++i)
            values.append(step * float(i + 1) * (i % 2 ? -1.0f : 1.0f));
        return values;
    }
    static void setFir(Lzk::TreeItem *channel, const QList<float> &taps)
    {
        channel->setChildData(u"fir", QVariant::fromValue(taps));
    }

    // Every kind of item the image carries, off its defaults.
    static std::unique_ptr<Lzk::DPreset> makeFullPreset()
    {
        auto preset = makePreset(2);
        Lzk::TreeItem *d = device(*preset);
        d->setChildData(u"name", QStringLiteral("Hall Left"));
        d->setChildData(u"samplerate", 96000);
        d->setChildData(u"analog-gain", -3.5);
        d->setChildData(u"aes-gain", 2.0);
        d->setChildData(u"ultimo-gain", -12.0);
        d->setChildData(u"algorithm-id", 7);
        d->setChildData(u"algorithm-version", 3);
        d->setChildData(u"fallback-to-aes", true);
        d->setChildData(u"beam-blob", QStringLiteral("{\"tilt\":-4}"));
        d->setChildData(u"filterset-id", QStringLiteral("fs-0042"));
        Lzk::TreeItem *spec = d->child(u"component-spec-mini", 0);
        spec->setChildData(u"vendor-id", 3);
        spec->setChildData(u"device-type-id", 1025);
        spec->resizeChildArray(QStringLiteral("model-id"), 2);
        spec->child(u"model-id", 0)->setData(11);
        spec->child(u"model-id", 1)->setData(12);
        spec->setChildData(u"component-idx", 1);

        Lzk::TreeItem *in = input(*preset);
        in->setChildData(u"gain", -6.0);
        in->setChildData(u"delay", 48);
        in->setChildData(u"mute", true);
        in->setChildData(u"inputtype", 4);
        in->child(u"eq", 2)->setChildData(u"gain", 3.0);
        setFir(in, ramp(5));

        Lzk::TreeItem *out0 = output(*preset, 0);
        out0->setChildData(u"gain", 1.5);
        out0->setChildData(u"delay", 96);
        out0->setChildData(u"impedance", 8.0);
        out0->setChildData(u"maxv", 40.0);
        out0->setChildData(u"maxw", 800.0);
        out0->setChildData(u"extgain", 32.0);
        out0->setChildData(u"phase-inversion", true);
        out0->setChildData(u"ignoredbypowerlimiter", true);
        out0->setChildData(u"inputtype", 3);
        addEq(out0, 250.0, -2.0);
        addEq(out0, 4000.0, 1.0);
        addFilter(out0, 4);
        addFilter(out0, 3, false);
        setFir(out0, ramp(7, 0.25f));
        Lzk::TreeItem *peak = out0->child(u"band-peaklimiter", 1);
        addEq(peak, 80.0, 0.0);
        addEq(peak, 120.0, 0.0);
        peak->setChildData(u"powerthreshold", 300.0);
        peak->setChildData(u"active", true);
        Lzk::TreeItem *rms = out0->child(u"band-rmslimiter", 0);
        addEq(rms, 60.0, 0.0);
        rms->setChildData(u"timeconstant", 4.0);
        rms->setChildData(u"release-rate", 12.5);
        rms->setChildData(u"active", true);

        Lzk::TreeItem *out1 = output(*preset, 1);
        out1->setChildData(u"mute", true);
        addFilter(out1, 2);
        addEq(out1->child(u"band-rmslimiter", 1), 90.0, 0.0);
        return preset;
    }

    static inline Lzk::PresetDescription *s_rdmx = nullptr;
};
