#pragma once

#include <base/core/exception.h>

namespace Lzk {

// A SELECT that failed or found nothing; message "DB query failed: <text>".
class DbSelectFailed : public Exception
{
public:
    explicit DbSelectFailed(const QString &text);
};

// A writing statement or transaction that failed; message "DB transaction failed: <text>".
class DbTransactionFailed : public Exception
{
public:
    explicit DbTransactionFailed(const QString &text);
};

} // namespace Lzk
