#include "plainv2protocol.h"

#include <base/protocol/basicheader.h>

namespace Lzk::FakeDevice {

PlainV2Protocol::PlainV2Protocol(AbstractDataExchanger *exchanger,
                                 int replyTimeoutMs,
                                 int connectionTimeoutMs,
                                 QObject *parent)
    : AbstractDEProtocol(exchanger, connectionTimeoutMs, parent)
    , m_replyTimeoutMs(replyTimeoutMs)
{}

AbstractHeader::ProtocolVersion PlainV2Protocol::protocolVersion() const
{
    return AbstractHeader::ProtocolVersion::V2;
}

AbstractHeaderPtr PlainV2Protocol::processIncomingDataInternal(const QByteArray &data)
{
    if (!hasBasicHeader(data))
        return nullptr;
    return std::make_shared<BasicHeader>(data);
}

bool PlainV2Protocol::readyToReport(const AbstractHeaderPtr &header) const
{
    return header->isFinal();
}

} // namespace Lzk::FakeDevice
