#pragma once

#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <memory>

// A small processor preset type, built by hand:
// configuration > device > name, input (1..8) > gain, eq (0..4) > gain, frequency;
// output (1..6) > gain, filtertype, eq (0..4).
inline void fillProcessorDescription(Lzk::PresetDescription &d)
{
    using Lzk::TreeItemDescription;
    d.setName(QStringLiteral("Processor"));
    d.setRootTag(QStringLiteral("configuration"));
    d.createTreeItemDescription("Configuration", "configuration", QMetaType::Void);
    d.createTreeItemDescription("Device", "device", QMetaType::Void);
    d.createTreeItemDescription("Name", "name", QMetaType::QString)->setMaximum(22);
    d.createTreeItemDescription("Input", "input", QMetaType::Void);
    d.createTreeItemDescription("Output", "output", QMetaType::Void);
    d.createTreeItemDescription("Eq", "eq", QMetaType::Void);
    TreeItemDescription *gain = d.createTreeItemDescription("Gain", "gain", QMetaType::Double);
    gain->setMinimum(-40);
    gain->setMaximum(12);
    gain->setTransformFactor(10);
    TreeItemDescription *frequency
        = d.createTreeItemDescription("Frequency", "frequency", QMetaType::Double);
    frequency->setMinimum(20);
    frequency->setMaximum(20000);
    frequency->setDefaultValue(1000.0);
    d.createTreeItemDescription("Filter type", "filtertype", TreeItemDescription::EnumerationType)
        ->setValueList({"Low Pass", "High Pass"}, {});
    d.createTreeItemDescription("Comment", "comment", QMetaType::QString);

    d.connectTreeItemProperties("configuration", "device", 1, 1);
    d.connectTreeItemProperties("device", "name", 1, 1);
    d.connectTreeItemProperties("device", "input", 1, 8);
    d.connectTreeItemProperties("device", "output", 1, 6);
    d.connectTreeItemProperties("device", "comment", 0, 1);
    d.connectTreeItemProperties("input", "gain", 1, 1);
    d.connectTreeItemProperties("input", "eq", 0, 4);
    d.connectTreeItemProperties("output", "gain", 1, 1);
    d.connectTreeItemProperties("output", "filtertype", 1, 1);
    d.connectTreeItemProperties("output", "eq", 0, 4);
    d.connectTreeItemProperties("eq", "gain", 1, 1);
    d.connectTreeItemProperties("eq", "frequency", 1, 1);
}

inline std::unique_ptr<Lzk::PresetDescription>
makeProcessorDescription(const Lzk::AbstractModelLimitsRepo *modelConfig = nullptr)
{
    auto d = std::make_unique<Lzk::PresetDescription>(modelConfig);
    fillProcessorDescription(*d);
    return d;
}
