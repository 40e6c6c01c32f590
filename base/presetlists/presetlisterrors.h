#pragma once

#include <base/core/exception.h>

namespace Lzk {

// A preset info list block from a device or a library does not parse.
class PresetListParseFailed : public Exception
{
public:
    explicit PresetListParseFailed(const QString &reason);
};

// A preset whose full id the list already holds.
class DuplicateInfoException : public Exception
{
public:
    DuplicateInfoException(const QString &first, const QString &second);

    QString first() const { return m_first; }
    QString second() const { return m_second; }

private:
    QString m_first;
    QString m_second;
};

} // namespace Lzk
