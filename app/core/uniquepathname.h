#pragma once

#include <QString>

namespace Lzk {

// base + firstSuffix when no such file exists, else base + numberedSuffix with %1 = 1, 2, ...
// until the name is free.
QString uniquePathname(const QString &base,
                       const QString &firstSuffix,
                       const QString &numberedSuffix);

} // namespace Lzk
