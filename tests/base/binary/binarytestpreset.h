#pragma once

#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <memory>

// A small preset type for the container and converter tests:
// configuration > device > name, output (1..4) > gain.
inline std::unique_ptr<Lzk::PresetDescription> makeSmallDescription()
{
    auto d = std::make_unique<Lzk::PresetDescription>(nullptr);
    d->setName(QStringLiteral("Small"));
    d->setRootTag(QStringLiteral("configuration"));
    d->createTreeItemDescription("Configuration", "configuration", QMetaType::Void);
    d->createTreeItemDescription("Device", "device", QMetaType::Void);
    d->createTreeItemDescription("Name", "name", QMetaType::QString)->setMaximum(22);
    d->createTreeItemDescription("Output", "output", QMetaType::Void);
    Lzk::TreeItemDescription *gain
        = d->createTreeItemDescription("Gain", "gain", QMetaType::Double);
    gain->setMinimum(-60);
    gain->setMaximum(12);
    gain->setTransformFactor(10);
    gain->setTransformOffset(800);
    d->connectTreeItemProperties("configuration", "device", 1, 1);
    d->connectTreeItemProperties("device", "name", 1, 1);
    d->connectTreeItemProperties("device", "output", 1, 4);
    d->connectTreeItemProperties("output", "gain", 1, 1);
    return d;
}
