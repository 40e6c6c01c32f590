#pragma once

#include <base/device/deviceids.h>

namespace Lzk {

class PresetDescription;

// What the preset reader needs of the device configuration repository: the description of a
// preset type. The repository implements it, so that the tree does not depend on it.
class AbstractPresetDescriptionRepo
{
public:
    virtual ~AbstractPresetDescriptionRepo();

    // Null for a preset type without description.
    virtual const PresetDescription *configByPresetTypeId(PresetTypeId presetTypeId) const = 0;
};

} // namespace Lzk
