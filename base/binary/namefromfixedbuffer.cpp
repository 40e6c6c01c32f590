#include "namefromfixedbuffer.h"

#include "binaryerrors.h"

#include <cstring>

namespace Lzk {

QByteArray nameFromFixedBuffer(const char *field, int size, bool demandTermination)
{
    const auto *end
        = size > 0 ? static_cast<const char *>(std::memchr(field, 0, size_t(size))) : nullptr;
    if (end)
        return QByteArray(field, end - field);
    if (demandTermination)
        throw TreeImportFailure(QStringLiteral("Name misses 0 termination"));
    return size > 0 ? QByteArray(field, size) : QByteArray();
}

} // namespace Lzk
