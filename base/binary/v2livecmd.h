#pragma once

#include <QString>

#include <cstdint>

namespace Lzk {

// Two-way table between preset item tags and the one-byte level codes that version-2 live
// commands send in place of each address step.
class V2LiveCmd
{
public:
    using Level = std::uint8_t;
    static constexpr Level NoLevel = 0;

    // NoLevel for a tag that is not in the table; tags compare with case.
    static Level levelByTag(const QString &tag);
    // A null string for NoLevel and every unassigned code.
    static QString tagByLevel(Level level);
};

} // namespace Lzk
