#pragma once

#include <QtGlobal>

#include <array>

namespace Lzk {

// One priority level of the input selection: the preferred input first, then its fallbacks.
struct tInputSelectPlusLevel
{
    static constexpr qsizetype byteSize = 8;
    static constexpr quint16 PresentFlag = 0x0001;
    static constexpr quint16 SpdifFlag = 0x0002;

    quint16 gain = 0;
    quint16 flags = 0;
    quint8 inputtype = 0;
    quint8 reserved = 0;
    quint16 threshold = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.gain, r.flags, r.inputtype, r.reserved, r.threshold);
    }
};

// Device-data extension item 8.
struct tDeviceDataInputSelectPlusExtension
{
    static constexpr qsizetype byteSize = 66;
    static constexpr quint8 ItemType = 8;
    static constexpr int nLevels = 8;

    quint8 itemType = ItemType;
    quint8 itemSize = quint8(byteSize);
    std::array<tInputSelectPlusLevel, nLevels> levels{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.itemType, r.itemSize, r.levels);
    }
};

// Pilot-tone supervision of one input kind.
struct tPilotToneEntry
{
    static constexpr qsizetype byteSize = 4;
    static constexpr quint8 ActiveFlag = 0x01;

    quint16 frequency = 0;
    quint8 threshold = 0; // dBFS, negated
    quint8 flags = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.frequency, r.threshold, r.flags);
    }
};

// Device-data extension item 13.
struct tDeviceDataPilotToneExtension
{
    static constexpr qsizetype byteSize = 18;
    static constexpr quint8 ItemType = 13;
    static constexpr int nEntries = 4;

    quint8 itemType = ItemType;
    quint8 itemSize = quint8(byteSize);
    std::array<tPilotToneEntry, nEntries> entries{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.itemType, r.itemSize, r.entries);
    }
};

} // namespace Lzk
