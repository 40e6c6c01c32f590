#include "zsdid.h"

#include <QDebug>

namespace ZsdId {

QDebug operator<<(QDebug debug, const IdType &id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().quote() << "ZsdId(" << id.text() << ')';
    return debug;
}

} // namespace ZsdId
