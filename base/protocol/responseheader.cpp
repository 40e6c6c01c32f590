#include "responseheader.h"

#include <base/core/recordcodec.h>

namespace Lzk {

ResponseHeader::ResponseHeader(const tHeaderResponse &record)
    : m_bytes(recordBytes(record))
{}

ResponseHeader::ResponseHeader(const QByteArray &datagram)
    : m_bytes(datagram)
{}

tHeaderResponse ResponseHeader::record() const
{
    RecordReader reader(m_bytes);
    tHeaderResponse record;
    reader(record);
    return record;
}

bool ResponseHeader::isFlagSet(int bit) const
{
    return bit >= 0 && bit < 16 && (record().status >> bit) & 1;
}

bool ResponseHeader::isFinal() const
{
    return isFlagSet(15);
}

bool ResponseHeader::isError() const
{
    return !isFlagSet(14) || isFlagSet(13);
}

QByteArray ResponseHeader::msgData() const
{
    return m_bytes.mid(10, 2);
}

QString ResponseHeader::toString() const
{
    const tHeaderResponse r = record();
    return QStringLiteral("V1Response(type=0x%1, status=0b%2, uniqueId=0x%3, seqNumber=0x%4)")
        .arg(QString::number(r.type, 16),
             QString::number(r.status, 2),
             QString::number(r.uniqueId, 16),
             QString::number(r.seqNumber, 16));
}

} // namespace Lzk
