#pragma once

#include <base/device/deviceids.h>

#include <optional>

namespace Lzk {

class TIAddr;
struct DeviceSpecMini;

// What a preset asks of the model configuration: the narrower range of an item on one device
// model. The configuration repository implements it, so that the tree does not depend on it.
class AbstractModelLimitsRepo
{
public:
    struct Interval
    {
        double lower = 0.0; // in the unit of the addressed item
        double upper = 0.0;

        friend bool operator==(const Interval &, const Interval &) = default;
    };

    virtual ~AbstractModelLimitsRepo();

    // Empty when neither the model nor its vendor narrows the item.
    virtual std::optional<Interval>
    limits(PresetTypeId presetType, const DeviceSpecMini &spec, const TIAddr &address) const = 0;
};

} // namespace Lzk
