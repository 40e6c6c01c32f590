#pragma once

#include <memory>

namespace Lzl {

class BinaryPresetListSqlModel;
class DemoDeviceSingletonTable;
class PaddPresetListSqlModel;
class PaddProjectSettings;
class PresetListSqlModel;
class ProjectSettings;

// What uploaders, preset trees and simulated devices read of any preset database.
class AbstractPresetDb
{
public:
    virtual ~AbstractPresetDb() = default;

    // Null when not built.
    virtual PresetListSqlModel *presetListModel() const = 0;
    virtual bool hasBinaryPresets() const = 0;
    // Owned by the caller; null without binary presets.
    virtual std::unique_ptr<BinaryPresetListSqlModel> buildBinaryPresetModel() const = 0;
};

// A preset database of a device definition (a project or a definition file).
class AbstractDddPresetDb : public AbstractPresetDb
{
public:
    virtual DemoDeviceSingletonTable *demoDeviceTable() const = 0;
    virtual ProjectSettings *projectSettings() const = 0;
};

// A power-amp definition library.
class AbstractPaddPresetDb : public AbstractPresetDb
{
public:
    virtual PaddPresetListSqlModel *paddPresetListModel() const = 0;
    virtual PaddProjectSettings *paddProjectSettings() const = 0;
};

} // namespace Lzl
