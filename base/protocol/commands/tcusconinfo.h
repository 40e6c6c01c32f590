#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace Lzk {

// Identity of a custom controller as the devices store it: 32 bytes.
struct tCusConInfo
{
    static constexpr qsizetype byteSize = 32;
    static constexpr qsizetype idSize = 23;

    quint8 nDevicesInvolved = 0;
    std::array<quint8, 6> reserved{};
    // Latin-1, zero-padded; an id of idSize characters has no terminating zero.
    std::array<char, idSize> id{};
    quint16 trailerSize = 0;

    // Latin-1 ("?" for other characters), cut to idSize characters.
    static std::array<char, idSize> idField(const QString &text);
    void setId(const QString &text) { id = idField(text); }

    friend bool operator==(const tCusConInfo &, const tCusConInfo &) = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.nDevicesInvolved, r.reserved, r.id, r.trailerSize);
    }
};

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
