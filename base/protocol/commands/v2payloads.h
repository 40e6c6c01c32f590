#pragma once

#include "tcusconinfo.h"

namespace Lzk {

// Head of a preset-list message (type 3): which list, and the request bits.
struct tV2PresetListHeader
{
    static constexpr qsizetype byteSize = 4;
    quint8 listSelector = 0;
    quint8 requestBits = 0;
    std::array<quint8, 2> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.listSelector, r.requestBits, r.reserved);
    }
};

// Payload of an erase-flash message (type 7).
struct tV2EraseFlashMsg
{
    static constexpr qsizetype byteSize = 4;
    quint8 flags = 0;            // erase flags, bits 0 to 2
    quint8 userSettingsOnly = 0; // erase flag bit 3
    std::array<quint8, 2> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.flags, r.userSettingsOnly, r.reserved);
    }
};

// Payload of the custom-controller messages (types 13, 15 and 16).
struct tV2CusConDefinitionMsg
{
    static constexpr qsizetype byteSize = 34;
    enum class Operation : quint8 { Definition = 0, Values = 1 };

    Operation operation = Operation::Definition;
    quint8 flag = 0;
    tCusConInfo info;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.operation, r.flag, r.info);
    }
};

} // namespace Lzk
