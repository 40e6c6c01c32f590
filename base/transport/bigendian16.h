#pragma once

#include <QtGlobal>

namespace Lzk {

// A 16-bit field stored big-endian, for the serial datagram and TFTP headers; the record
// codec itself reads little-endian numbers only.
struct tBe16
{
    static constexpr qsizetype byteSize = 2;
    quint8 high = 0;
    quint8 low = 0;

    static constexpr tBe16 of(quint16 value) { return {quint8(value >> 8), quint8(value & 0xFF)}; }
    constexpr quint16 value() const { return quint16((high << 8) | low); }

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.high, r.low);
    }
};

} // namespace Lzk
