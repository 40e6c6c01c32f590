#include "ovixnames.h"

namespace Lzk::Ovix {

const QRegularExpression PresetNameRegExp(
    QStringLiteral(R"([\x21-\x29\x2b-\x7e](?:[\x20-\x29\x2b-\x7e]{0,20}[\x21-\x29\x2b-\x7e])?)"));
const QRegularExpression DeviceNameRegExp(
    QStringLiteral("[[:graph:]](?:[[:print:]]{0,29}[[:graph:]])?"));

} // namespace Lzk::Ovix
