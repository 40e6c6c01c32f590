#pragma once

#include <QHashFunctions>
#include <QString>

class QDebug;

namespace ZsdId {

// Identifier of an entry of a speaker-description package. Lives in the base library because
// base code names it; the package reader builds on it.
class IdType
{
  public:
    IdType() = default;
    explicit IdType(const QString &text)
        : m_text(text)
    {}

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(const IdType &, const IdType &) = default;

  private:
    QString m_text;
};

inline size_t qHash(const IdType &id, size_t seed = 0) noexcept
{
    return ::qHash(id.text(), seed);
}

// ZsdId("text")
QDebug operator<<(QDebug debug, const IdType &id);

} // namespace ZsdId
