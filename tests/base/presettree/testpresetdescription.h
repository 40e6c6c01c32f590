#pragma once

#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <memory>
#include <tests/support/presetdescriptionbuilder.h>

// A small processor preset type, built by hand:
// configuration > device > name, input (1..8) > gain, eq (0..4) > gain, frequency;
// output (1..6) > gain, filtertype, eq (0..4).
inline void fillProcessorDescription(Lzk::PresetDescription &d)
{
    ZkTest::PresetDescriptionBuilder b(
        d, QStringLiteral("Processor"), QStringLiteral("configuration"));
    b.item("Configuration", "configuration", QMetaType::Void);
    b.item("Device", "device", QMetaType::Void);
    b.item("Name", "name", QMetaType::QString).setMaximum(22);
    b.item("Input", "input", QMetaType::Void);
    b.item("Output", "output", QMetaType::Void);
    b.item("Eq", "eq", QMetaType::Void);
    Lzk::TreeItemDescription &gain = b.item("Gain", "gain", QMetaType::Double);
    gain.setMinimum(-40);
    gain.setMaximum(12);
    gain.setTransformFactor(10);
    Lzk::TreeItemDescription &frequency = b.item("Frequency", "frequency", QMetaType::Double);
    frequency.setMinimum(20);
    frequency.setMaximum(20000);
    frequency.setDefaultValue(1000.0);
    b.item("Filter type", "filtertype", Lzk::TreeItemDescription::EnumerationType)
        .setValueList({"Low Pass", "High Pass"}, {});
    b.item("Comment", "comment", QMetaType::QString);

    b.connect("configuration", "device", 1, 1)
        .connect("device", "name", 1, 1)
        .connect("device", "input", 1, 8)
        .connect("device", "output", 1, 6)
        .connect("device", "comment", 0, 1)
        .connect("input", "gain", 1, 1)
        .connect("input", "eq", 0, 4)
        .connect("output", "gain", 1, 1)
        .connect("output", "filtertype", 1, 1)
        .connect("output", "eq", 0, 4)
        .connect("eq", "gain", 1, 1)
        .connect("eq", "frequency", 1, 1);
}

inline std::unique_ptr<Lzk::PresetDescription>
makeProcessorDescription(const Lzk::AbstractModelLimitsRepo *modelConfig = nullptr)
{
    auto d = std::make_unique<Lzk::PresetDescription>(modelConfig);
    fillProcessorDescription(*d);
    return d;
}
