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

enum class IdValidity : int {
    Valid = 0,
    TooLong = 1, // more than 31 characters
    Empty = 2,
    IllegalCharacters = 3, // other than ASCII letters, digits, "_", ".", "+", "-"
    SectionTooLong = 4,    // a section between full stops of more than 15 characters
    EmptySection = 5,
    BrandTooLong = 6,  // first section of more than 9 characters
    PrefixMissing = 7, // does not begin with the prefix and a full stop
};

// Syntax test of a global id; the first failing test decides. An empty prefix is not checked.
IdValidity validateGlobalId(const QString &id, const QString &prefix);

} // namespace ZsdId
