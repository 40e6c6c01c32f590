#pragma once

#include <QRegularExpression>

namespace Zpr {

// Preset names of the ZPR family: 1 to 22 printable ASCII characters, no blank at either end.
extern const QRegularExpression PresetNameRegExp;

} // namespace Zpr
