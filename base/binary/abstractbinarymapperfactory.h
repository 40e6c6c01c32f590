#pragma once

#include <base/device/deviceids.h>

#include <memory>

namespace Lzk {

class PresetBinaryFileMapperInterface;

// What the binary converter needs of the device configuration repository: a new mapper per
// preset type. The repository implements it, so that this folder does not depend on it.
class AbstractBinaryMapperFactory
{
public:
    virtual ~AbstractBinaryMapperFactory();

    // Empty for a preset type without a binary form.
    virtual std::unique_ptr<PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(PresetTypeId presetTypeId) const = 0;
};

} // namespace Lzk
