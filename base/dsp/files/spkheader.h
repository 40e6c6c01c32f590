#pragma once

#include <base/core/recordcodec.h>

#include <array>
#include <cstdint>

namespace Lzk {

// The start of a spectrum file's header: all that the reader takes from it.
struct tSpkLead
{
    static constexpr qsizetype byteSize = 15;
    std::int32_t points = 0;
    double sampleRateHz = 0;
    std::array<quint8, 2> unknown{};
    quint8 channels = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.points, r.sampleRateHz, r.unknown, r.channels);
    }
};

// The whole 256-byte header as the writer lays it out; the fields past the lead hold the
// constants other programs expect in a fresh file.
struct tSpkHeader
{
    static constexpr qsizetype byteSize = 256;
    tSpkLead lead;
    quint8 reserved15 = 0;
    quint8 flag16 = 1;
    std::array<quint8, 10> reserved17{};
    quint8 flag27 = 1;
    quint8 flag28 = 1;
    std::array<quint8, 2> reserved29{};
    double scale31 = 1.0;
    std::array<quint8, 96> reserved39{};
    double level135 = 100.0;
    double level143 = 100.0;
    double scale151 = 1.0;
    std::array<quint8, 97> reserved159{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.lead, r.reserved15, r.flag16, r.reserved17, r.flag27, r.flag28, r.reserved29);
        io(r.scale31, r.reserved39, r.level135, r.level143, r.scale151, r.reserved159);
    }
};

} // namespace Lzk
