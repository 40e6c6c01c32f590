#include "v1commandheader.h"

#include <base/core/recordcodec.h>

namespace Lzk {

namespace {

struct tComponentPrefix
{
    static constexpr qsizetype byteSize = 4;
    quint16 tag = 0;
    quint8 component = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.tag, r.component, r.reserved);
    }
};

} // namespace

V1CommandHeader::V1CommandHeader(const tDevParHeader &header, quint8 component)
    : m_component(component)
    , m_header(header)
{}

QByteArray V1CommandHeader::data() const
{
    if (m_component == unprefixedComponent)
        return m_header.toByteArray();
    return recordBytes(tComponentPrefix{m_tag, m_component, m_reserved}) + m_header.toByteArray();
}

bool V1CommandHeader::isFlagSet(int bit) const
{
    return bit >= 0 && bit < 16 && (m_header.status >> bit) & 1;
}

bool V1CommandHeader::isError() const
{
    return !isFlagSet(14);
}

QString V1CommandHeader::toString() const
{
    return QStringLiteral("V1Command(type=0x%1, status=0b%2, value=0x%3, seqNumber=0x%4)")
        .arg(QString::number(quint16(m_header.type), 16),
             QString::number(m_header.status, 2),
             QString::number(m_header.value, 16),
             QString::number(m_header.seqNumber, 16));
}

} // namespace Lzk
