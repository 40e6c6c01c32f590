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

} // namespace Lzk
