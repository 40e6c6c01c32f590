#pragma once

#include <QtGlobal>

#include <array>

namespace Lzk {

// Version of a preset library, sent in front of a preset mapping when recordSize is not 0.
struct tPresetLibraryVersionInfo
{
    static constexpr qsizetype byteSize = 4;

    quint8 recordSize = 0; // 4 when a version is given, 0 when not
    quint8 libraryVersion = 0;
    std::array<quint8, 2> reserved{};

    bool hasVersion() const { return recordSize != 0; }

    friend bool operator==(const tPresetLibraryVersionInfo &, const tPresetLibraryVersionInfo &)
        = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.recordSize, r.libraryVersion, r.reserved);
    }
};

} // namespace Lzk
