#pragma once

#include <base/cuscon/cusconvalue.h>
#include <base/protocol/commands/tcusconinfo.h>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <string>

namespace Lzk {

// Text fields of the custom-controller records: Latin-1, zero-padded, and without a
// terminating zero when the text fills the field.
std::string textOfField(const char *field, int width);
template <size_t N> std::string textOfField(const std::array<char, N> &field)
{
    return textOfField(field.data(), int(N));
}
template <size_t N> std::array<char, N> textField(const std::string &text)
{
    std::array<char, N> field{};
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
    return field;
}

// A controller as a device lists it: identity and display name.
struct tCusConInfoWithName
{
    static constexpr qsizetype byteSize = 64;
    static constexpr qsizetype nameSize = 32;

    tCusConInfo info;
    std::array<char, nameSize> name{};

    friend bool operator==(const tCusConInfoWithName &, const tCusConInfoWithName &) = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.info, r.name);
    }
};

// Head of one control in a device's definition data.
struct tCusConCtlHeader
{
    static constexpr qsizetype byteSize = 28;
    static constexpr qsizetype nameSize = 24;

    std::array<char, nameSize> name{};
    CusConCtlType type = CusConCtlType::NOTSET;
    quint8 nConnections = 0;
    quint8 nEqBands = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.name, r.type, r.nConnections, r.nEqBands, r.reserved);
    }
};

// One connection of a control: the address levels after "device", last level first.
struct tCusConConnectionEntry
{
    static constexpr qsizetype byteSize = 8;
    static constexpr int nPairs = 4;

    struct tPair
    {
        static constexpr qsizetype byteSize = 2;
        quint8 level = 0;
        quint8 index = 0;

        template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
        {
            io(r.level, r.index);
        }
    };

    std::array<tPair, nPairs> pairs{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.pairs);
    }
};

// The display colour at the end of a device's definition data: QRgb, 0xFFRRGGBB.
struct tCusConColour
{
    static constexpr qsizetype byteSize = 4;
    quint32 value = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.value);
    }
};

} // namespace Lzk
