#pragma once

#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <memory>
#include <tests/support/presetdescriptionbuilder.h>

// A small preset type for the container and converter tests:
// configuration > device > name, output (1..4) > gain.
inline std::unique_ptr<Lzk::PresetDescription> makeSmallDescription()
{
    auto d = std::make_unique<Lzk::PresetDescription>(nullptr);
    ZkTest::PresetDescriptionBuilder b(
        *d, QStringLiteral("Small"), QStringLiteral("configuration"));
    b.item("Configuration", "configuration", QMetaType::Void);
    b.item("Device", "device", QMetaType::Void);
    b.item("Name", "name", QMetaType::QString).setMaximum(22);
    b.item("Output", "output", QMetaType::Void);
    Lzk::TreeItemDescription &gain = b.item("Gain", "gain", QMetaType::Double);
    gain.setMinimum(-60);
    gain.setMaximum(12);
    gain.setTransformFactor(10);
    gain.setTransformOffset(800);
    b.connect("configuration", "device", 1, 1)
        .connect("device", "name", 1, 1)
        .connect("device", "output", 1, 4)
        .connect("output", "gain", 1, 1);
    return d;
}
