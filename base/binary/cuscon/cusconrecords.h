#pragma once

#include <base/cuscon/cusconvalue.h>

#include <QSet>
#include <QtGlobal>

namespace Lzk {

class CusConEqValue;

// Head of one entry of a values block: control type, flags, number of value bytes.
struct tCusConCtlValueHeader
{
    static constexpr qsizetype byteSize = 3;
    static constexpr quint8 BypassFlag = 0x01;

    quint8 ctlType = 0;
    quint8 flags = 0;
    quint8 length = 0;

    // Length by type (an EQ 12 bytes per band), no flags. An EQ of more than 21 bands does
    // not fit the length byte: throws IllegalCusConValue rather than wrap it.
    static tCusConCtlValueHeader defaultFromCusConValue(const CusConValue &value);

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.ctlType, r.flags, r.length);
    }
};

// A control of the given type at rest: not muted at 0 dB, no delay, no mute state, the EQ
// given, or nothing.
CusConValue zeroCusConValue(CusConCtlType type, const CusConEqValue &eq);

// Indexes of gain, delay and EQ controls of b whose values differ from a's; -1 when the
// controller bypass differs, -2 when the control lists differ in length.
QSet<int> findConflicts(const CusConValues &a, const CusConValues &b);

} // namespace Lzk
