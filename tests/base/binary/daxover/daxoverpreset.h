#pragma once

#include <base/binary/daxover/daxovermapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <QList>

#include <tests/base/presettree/shippeddescription.h>

// Tests on DA crossover presets of the shipped definition, read once per suite.
class DAXoverTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_description = readShippedDescription("dsp_amp_xover.zkx").release();
    }
    static void TearDownTestSuite()
    {
        delete s_description;
        s_description = nullptr;
    }

    DAXoverBin::PresetBinaryFileMapper mapper() const
    {
        return DAXoverBin::PresetBinaryFileMapper(s_description);
    }

    // A default preset of type 4000 with outputs of these FIR lengths (coefficients 1/(k+1)).
    std::unique_ptr<Lzk::DPreset> presetWithFirs(const QList<int> &firLengths) const
    {
        auto preset = std::make_unique<Lzk::DPreset>(s_description);
        preset->setPresetTypeId(Lzk::PresetTypeId{4000});
        preset->setNChildren(
            Lzk::TIAddr{"device"}, QStringLiteral("output"), int(firLengths.size()));
        for (int i = 0; i < firLengths.size(); ++i) {
            QList<float> fir;
            for (int k = 0; k < firLengths.at(i); ++k)
                fir.append(1.0f / float(k + 1));
            output(*preset, i).setChildData(u"fir", QVariant::fromValue(fir));
        }
        return preset;
    }

    static Lzk::TreeItem &output(const Lzk::DPreset &preset, int i)
    {
        return *preset.deviceItem()->child(u"output", i);
    }

    static Lzk::TreeItem &addEq(Lzk::TreeItem &parent, double frequencyHz, double gainDb)
    {
        Lzk::TreeItem &eq = *parent.createChild(u"eq");
        eq.setChildData(u"frequency", frequencyHz);
        eq.setChildData(u"gain", gainDb);
        eq.setChildData(u"quality", 1.4);
        eq.setChildData(u"active", true);
        return eq;
    }

    static Lzk::TreeItem &
    addFilter(Lzk::TreeItem &parent, int filtertype, int characteristic, int order, bool active)
    {
        Lzk::TreeItem &filter = *parent.createChild(u"filter");
        filter.setChildData(u"filtertype", filtertype);
        filter.setChildData(u"characteristic", characteristic);
        filter.setChildData(u"order", QString::number(order));
        filter.setChildData(u"frequency", 1200.0);
        filter.setChildData(u"active", active);
        return filter;
    }

    static inline Lzk::PresetDescription *s_description = nullptr;
};
