#pragma once

#include <base/presettree/presetdescription.h>

namespace Lzl {

// Description of the presets the developer editor works on (preset types 2000, 4000, 6401
// and 6500). Its editing rules (linked writes, crossover adaptation, recommended ranges,
// error reports) come with the developer editor; until then it keeps the base rules.
class DeveloperPresetDescription final : public Lzk::PresetDescription
{
public:
    using Lzk::PresetDescription::PresetDescription;
};

} // namespace Lzl
