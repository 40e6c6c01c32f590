#include "range.h"

namespace Lzk {

QString Range::toString() const
{
    return QStringLiteral("Range( a: [%1, %2), b: [%3, %4))")
        .arg(a)
        .arg(a + length)
        .arg(b)
        .arg(b + length);
}

} // namespace Lzk
