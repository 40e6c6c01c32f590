#include "partialcrc.h"

#include <boost/crc.hpp>

namespace Lzk {

quint16 crc16CcittFalse(QByteArrayView data)
{
    boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false> crc;
    crc.process_bytes(data.data(), static_cast<std::size_t>(data.size()));
    return crc.checksum();
}

} // namespace Lzk
