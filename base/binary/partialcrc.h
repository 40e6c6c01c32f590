#pragma once

#include <QByteArrayView>

namespace Lzk {

// CRC-16 with polynomial 0x1021, start 0xFFFF, no reflection, no final XOR; 0xFFFF for no
// bytes. Images carry it over their leading part.
quint16 crc16CcittFalse(QByteArrayView data);

} // namespace Lzk
