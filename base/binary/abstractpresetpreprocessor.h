#pragma once

#include <memory>
#include <vector>

namespace Lzk {

class DPreset;
class DeviceData;

// Splits a preset into the parts a device stores separately, and merges such parts back.
class AbstractPresetPreprocessor
{
public:
    using Parts = std::vector<std::unique_ptr<DPreset>>;

    virtual ~AbstractPresetPreprocessor();

    // The presets to convert in place of the given one; empty when it is converted whole.
    // Throws PresetIncompatible.
    virtual Parts process(const DPreset &preset, const DeviceData &deviceData) const = 0;
    // Takes the parts over; the result may be one of them or a new preset. Throws
    // PresetUnprocessingError.
    virtual std::unique_ptr<DPreset> unprocess(Parts parts, const DeviceData &deviceData) const = 0;
};

} // namespace Lzk
