#pragma once

namespace Lzk {

class LevelMeterInterface;

// The program's meter colours from the style parameters; greyed for muted channels.
void setLevelMeterDefaultScheme(LevelMeterInterface *meter, bool greyed);

} // namespace Lzk
