#include "cuscondevicerequest.h"

#include <base/core/logging.h>

#include <QTimer>

namespace Lzk {

CusConDeviceRequest::CusConDeviceRequest(Device *device)
    : DeviceRequest(device)
{}

void CusConDeviceRequest::send()
{
    DeviceRequest::send();
    if (nCmdsSent() > 0)
        return;
    // Nothing to wait for; the caller connects after send() returns.
    QTimer::singleShot(0, this, [this] {
        qCWarning(lcDevice).noquote() << metaObject()->className() << "has no command to send";
        fail(ErrorProcessing);
    });
}

void CusConDeviceRequest::processResponse(const AbstractHeaderPtr &, const QByteArray &)
{
    if (countReply())
        finish();
}

bool CusConDeviceRequest::countReply()
{
    ++m_nReplies;
    return m_nReplies == nCmdsSent();
}

bool CusConDeviceRequest::checkV2Header(const AbstractHeader &header, const char *what)
{
    if (header.protocolVersion() == AbstractHeader::ProtocolVersion::V2)
        return true;
    qCWarning(lcDevice) << what << int(header.protocolVersion());
    fail(ErrorProcessing);
    return false;
}

QByteArray CusConDeviceRequest::replyData(const AbstractHeader &header, const QByteArray &blockData)
{
    return blockData.isEmpty() ? header.msgData() : blockData;
}

} // namespace Lzk
