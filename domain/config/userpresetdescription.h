#pragma once

#include <base/presettree/presetdescription.h>

namespace Lzl {

// Description of the ZPR user preset (preset type 6501). Its own write and resize rules come
// with the user presets; until then it keeps the base rules.
class UserPresetDescription final : public Lzk::PresetDescription
{
public:
    using Lzk::PresetDescription::PresetDescription;
};

} // namespace Lzl
