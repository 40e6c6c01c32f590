#include "commandheadertype.h"

#include <base/binary/partialcrc.h>
#include <base/core/recordcodec.h>

namespace Lzk {

namespace {

// Leads every version-1 block-data message.
constexpr char blockDataMark[] = "\xDE\xAD\xBA\xBE\x08\x15\xFF";
constexpr qsizetype blockDataMarkSize = 7;
constexpr quint16 blockAckTag = 0xFEDC;

bool startsWithBlockDataMark(QByteArrayView data)
{
    return data.startsWith(QByteArrayView(blockDataMark, blockDataMarkSize));
}

} // namespace

CommandHeaderType determineCommandHeaderType(const QByteArray &data)
{
    if (data.size() < 12) {
        return data.size() >= 8 && startsWithBlockDataMark(data) ? CommandHeaderType::BlockData
                                                                 : CommandHeaderType::Unknown;
    }
    if (data.at(1) == 1)
        return CommandHeaderType::V2Basic;

    RecordReader reader(data);
    const auto tag = reader.get<quint16>();
    const auto status = reader.get<quint16>();
    reader.skip(6);
    const auto crc = reader.get<quint16>();

    if (tag == blockAckTag)
        return CommandHeaderType::BlockTxResponse;
    if (startsWithBlockDataMark(data))
        return CommandHeaderType::BlockData;
    if (status & 0x8000)
        return CommandHeaderType::V1Response;
    if (crc16CcittFalse(QByteArrayView(data).first(10)) == crc)
        return CommandHeaderType::V1Command;
    return CommandHeaderType::Unknown;
}

} // namespace Lzk
