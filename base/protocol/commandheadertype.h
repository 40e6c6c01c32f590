#pragma once

#include <QByteArray>

namespace Lzk {

enum class CommandHeaderType {
    V1Command = 0,
    V1Response = 1,
    BlockTxResponse = 2,
    BlockData = 3,
    V2Basic = 4,
    Unknown = 5,
};

// What a received datagram is. Never reads past its end: a short datagram is BlockData
// or Unknown.
CommandHeaderType determineCommandHeaderType(const QByteArray &data);

} // namespace Lzk
