#include "dberrors.h"

namespace Lzk {

DbSelectFailed::DbSelectFailed(const QString &text)
    : Exception(QStringLiteral("DB query failed: %1").arg(text))
{}

DbTransactionFailed::DbTransactionFailed(const QString &text)
    : Exception(QStringLiteral("DB transaction failed: %1").arg(text))
{}

} // namespace Lzk
