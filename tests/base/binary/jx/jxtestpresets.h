#pragma once

#include <base/binary/binaryerrors.h>
#include <base/binary/jx/jxpresetmapper.h>
#include <base/core/littleendian.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>

#include <gtest/gtest.h>

#include <memory>
#include <tests/base/presettree/shippeddescription.h>

inline constexpr Lzk::PresetTypeId jx251{251};
inline constexpr Lzk::PresetTypeId rdmx252{252};

// The shipped JX and RDMX definitions, read once for all tests of the folder.
class JxDefinitions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (s_jx)
            return;
        s_jx = readShippedDescription("jx.zkx").release();
        s_rdmx = readShippedDescription("rdmx.zkx").release();
    }

    static std::unique_ptr<Lzk::DPreset> makePreset(int nOutputs, Lzk::PresetTypeId type = jx251)
    {
        auto preset = std::make_unique<Lzk::DPreset>(type == rdmx252 ? s_rdmx : s_jx);
        preset->setPresetTypeId(type);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        preset->deviceItem()->setChildData(u"name", QStringLiteral("Test preset"));
        return preset;
    }

    static Lzk::TreeItem *output(const Lzk::DPreset &preset, int i)
    {
        return preset.deviceItem()->child(u"output", i);
    }
    static Lzk::TreeItem *input(const Lzk::DPreset &preset)
    {
        return preset.deviceItem()->child(u"input", 0);
    }

    static QByteArray toImage(const Lzk::DPreset &preset)
    {
        return JxBin::PresetBinaryFileMapper(s_jx).binaryFromPreset(preset);
    }
    static std::unique_ptr<Lzk::DPreset> fromImage(const QByteArray &image)
    {
        return JxBin::PresetBinaryFileMapper(s_jx).presetFromBinary(image);
    }

    template <typename T> static T at(const QByteArray &image, int offset)
    {
        return Lzk::loadLe<T>(image.constData() + offset);
    }
    template <typename T> static void put(QByteArray &image, int offset, T value)
    {
        Lzk::storeLe<T>(image.data() + offset, value);
    }

    static inline const Lzk::PresetDescription *s_jx = nullptr;
    static inline const Lzk::PresetDescription *s_rdmx = nullptr;
};
