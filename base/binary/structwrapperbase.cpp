#include "structwrapperbase.h"

#include "binaryerrors.h"

#include <boost/core/demangle.hpp>

#include <cstdint>

namespace Lzk {

qint64
PointerCorrection::offsetOf(quint32 position, qint64 index, qint64 elementSize, qint64 count) const
{
    if (index < 0 || count < 0 || elementSize < 0)
        return -1;
    // Every operand is below 2^32, so nothing here can overflow 64 bits.
    const qint64 offset = qint64(position) - qint64(baseAddress) + index * elementSize;
    if (offset < 0 || offset + count * elementSize > imageSize)
        return -1;
    return offset;
}

qint64 PointerCorrection::offsetOfPointer(const char *p) const
{
    const auto start = reinterpret_cast<std::uintptr_t>(imageStart);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    if (at < start || at - start >= static_cast<std::uintptr_t>(imageSize))
        return -1;
    return static_cast<qint64>(at - start);
}

void throwOutOfBounds(const char *operation, const std::type_info &type)
{
    throw TreeImportFailure(QStringLiteral("%1<%2> out of bounds")
                                .arg(QLatin1StringView(operation),
                                     QString::fromStdString(boost::core::demangle(type.name()))));
}

} // namespace Lzk
