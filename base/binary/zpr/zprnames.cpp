#include "zprnames.h"

namespace Zpr {

const QRegularExpression PresetNameRegExp(
    QStringLiteral("[[:graph:]](?:[[:print:]]{0,20}[[:graph:]])?"));

} // namespace Zpr
