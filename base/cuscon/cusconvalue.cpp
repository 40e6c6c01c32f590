#include "cusconvalue.h"

namespace Lzk {

IllegalCusConValue::IllegalCusConValue(const QString &text)
    : Exception(QStringLiteral("IllegalCusConValue: %1").arg(text))
{}

} // namespace Lzk
