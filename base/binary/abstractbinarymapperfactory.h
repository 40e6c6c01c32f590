#pragma once

#include <base/device/deviceids.h>
#include <base/presettree/abstractpresetdescriptionrepo.h>

#include <memory>

namespace Lzk {

class PresetBinaryFileMapperInterface;

// What the binary converter needs of the device configuration repository: a new mapper and
// the description per preset type (custom-controller values convert through descriptions).
// The repository implements it, so that this folder does not depend on it.
class AbstractBinaryMapperFactory : public AbstractPresetDescriptionRepo
{
public:
    virtual ~AbstractBinaryMapperFactory();

    // Empty for a preset type without a binary form.
    virtual std::unique_ptr<PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(PresetTypeId presetTypeId) const = 0;
};

} // namespace Lzk
