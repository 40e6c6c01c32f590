#pragma once

#include "abstractpresetpreprocessor.h"

namespace Lzk {

// For devices that store a preset whole: nothing to split, one part to merge.
class TrivialPresetPreprocessor : public AbstractPresetPreprocessor
{
public:
    Parts process(const DPreset &preset, const DeviceData &deviceData) const override;
    // Throws PresetUnprocessingError unless there is exactly one part.
    std::unique_ptr<DPreset> unprocess(Parts parts, const DeviceData &deviceData) const override;
};

} // namespace Lzk
