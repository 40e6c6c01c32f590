#pragma once

#include <QString>

namespace Lzk {

// Two index ranges of equal length: [a, a + length) and [b, b + length).
struct Range
{
    QString toString() const;

    friend bool operator==(const Range &, const Range &) = default;

    qint64 a = 0;
    qint64 b = 0;
    qint64 length = 0;
};

} // namespace Lzk
