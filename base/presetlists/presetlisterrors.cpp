#include "presetlisterrors.h"

namespace Lzk {

PresetListParseFailed::PresetListParseFailed(const QString &reason)
    : Exception(QStringLiteral("Failed to parse preset list: %1").arg(reason))
{}

DuplicateInfoException::DuplicateInfoException(const QString &first, const QString &second)
    : Exception(QStringLiteral("Duplicate preset encountered: %1 (%2)").arg(first, second))
    , m_first(first)
    , m_second(second)
{}

} // namespace Lzk
