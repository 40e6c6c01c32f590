#pragma once

#include "abstractheader.h"
#include "tdevparheader.h"

namespace Lzk {

// A version-1 command: the component prefix (left out for component 254) and the record.
class V1CommandHeader final : public AbstractHeader
{
public:
    static constexpr quint16 prefixTag = 0x6C4E;
    static constexpr quint8 unprefixedComponent = 254;

    V1CommandHeader(const tDevParHeader &header, quint8 component);

    ProtocolVersion protocolVersion() const override { return ProtocolVersion::V1; }
    QByteArray data() const override;
    bool isFlagSet(int bit) const override;
    bool isFinal() const override { return false; }
    bool isError() const override;
    bool isRequest() const override { return m_header.isRequest(); }
    bool isBlockTransfer() const override { return m_header.isBlockTransfer(); }
    DeviceError deviceError() const override { return {}; }
    quint32 uniqueId() const override { return 0xFFFFFFFF; }
    quint16 seqNo() const override { return m_header.seqNumber; }
    quint8 componentId() const override { return m_component; }
    int msgType() const override { return int(m_header.type); }
    QByteArray msgData() const override { return {}; }
    QString toString() const override;

    const tDevParHeader &devParHeader() const { return m_header; }

private:
    quint16 m_tag = prefixTag;
    quint8 m_component = 0;
    quint8 m_reserved = 0;
    tDevParHeader m_header;
};

} // namespace Lzk
