#include "deviceids.h"

#include <QDebug>

namespace Lzk {

QString vendorIdToString(VendorId id)
{
    return QStringLiteral("0x%1").arg(toInt(id), 2, 16, QLatin1Char('0'));
}

QDebug operator<<(QDebug debug, VendorId id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "VendorId(" << vendorIdToString(id) << ')';
    return debug;
}

} // namespace Lzk
