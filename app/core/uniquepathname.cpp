#include "uniquepathname.h"

#include <QFileInfo>

namespace Lzk {

QString uniquePathname(const QString &base,
                       const QString &firstSuffix,
                       const QString &numberedSuffix)
{
    QString candidate = base + firstSuffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + numberedSuffix.arg(n);
    return candidate;
}

} // namespace Lzk
