#pragma once

#include <base/binary/zpr/zprpresetmapper.h>
#include <base/binary/zpr/zpruserpresetmapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetcontext.h>
#include <base/presettree/treeitemaddresshelper.h>

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <tests/base/presettree/shippeddescription.h>

inline constexpr Lzk::PresetTypeId zprPresetType{6500};
inline constexpr Lzk::PresetTypeId wbrn2PresetType{6401};
inline constexpr Lzk::PresetTypeId zprUserPresetType{6501};

// The three shipped ZPR definitions, read once for all tests of the folder.
class ZprDefinitions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (s_zpr)
            return;
        s_zpr = readShippedDescription("dsp.zkx").release();
        s_wbrn2 = readShippedDescription("dsp2.zkx").release();
        s_user = readShippedDescription("dsp_user.zkx").release();
    }

    static const Lzk::PresetDescription *descriptionOf(Lzk::PresetTypeId type)
    {
        if (type == wbrn2PresetType)
            return s_wbrn2;
        return type == zprUserPresetType ? s_user : s_zpr;
    }

    static std::unique_ptr<Lzk::DPreset> makePreset(Lzk::PresetTypeId type)
    {
        auto preset = std::make_unique<Lzk::DPreset>(descriptionOf(type));
        preset->setPresetTypeId(type);
        preset->deviceItem()->setChildData(u"name", QStringLiteral("Test preset"));
        return preset;
    }

    static Lzk::TreeItem *output(const Lzk::DPreset &preset, int i)
    {
        return preset.deviceItem()->child(u"output", i);
    }
    static Lzk::TreeItem *input(const Lzk::DPreset &preset, int i)
    {
        return preset.deviceItem()->child(u"input", i);
    }

    static void resize(Lzk::DPreset &preset, const char *tag, int n)
    {
        preset.setNChildren(Lzk::TIAddr{"device"}, QString::fromLatin1(tag), n);
    }

    // An EQ child with the values given; bell type unless said otherwise.
    static Lzk::TreeItem *addEq(Lzk::TreeItem *parent,
                                double frequencyHz,
                                double gainDb,
                                bool special = false,
                                bool active = true)
    {
        Lzk::TreeItem *eq = parent->createChild(u"eq");
        eq->setChildData(u"frequency", frequencyHz);
        eq->setChildData(u"gain", gainDb);
        eq->setChildData(u"active", active);
        if (eq->hasChild(u"is-special"))
            eq->setChildData(u"is-special", special);
        return eq;
    }

    static Lzk::TreeItem *
    addFilter(Lzk::TreeItem *parent, int order, bool active, bool special = false, int maxOrder = 4)
    {
        Lzk::TreeItem *filter = parent->createChild(u"filter");
        filter->setChildData(u"order", order);
        filter->setChildData(u"active", active);
        filter->setChildData(u"characteristic", 2); // Butterworth
        if (filter->hasChild(u"is-special"))
            filter->setChildData(u"is-special", special);
        if (filter->hasChild(u"max-order"))
            filter->setChildData(u"max-order", maxOrder);
        return filter;
    }

    static QList<float> ramp(int n)
    {
        QList<float> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = float(i + 1) / float(n);
        return values;
    }

    static inline Lzk::PresetDescription *s_zpr = nullptr;
    static inline Lzk::PresetDescription *s_wbrn2 = nullptr;
    static inline Lzk::PresetDescription *s_user = nullptr;
};

// The context of a user preset as far as the image needs it: its base preset.
class BasePresetContext final : public Lzk::PresetContext
{
public:
    explicit BasePresetContext(Lzk::DPreset *base)
        : m_base(base)
    {}

    QVariant readValue(const Lzk::TIAddr &address) const override
    {
        if (hasAddress(address))
            return QVariant::fromValue(m_base.data());
        return {};
    }
    bool hasAddress(const Lzk::TIAddr &address) const override
    {
        return address.size() == 2 && address.tag(1) == u"base-preset";
    }

private:
    QPointer<Lzk::DPreset> m_base;
};
