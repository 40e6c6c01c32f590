#include "simplecommandrequest.h"

#include "device.h"

#include <base/core/logging.h>
#include <base/protocol/basicheader.h>

#include <QTimer>

namespace Lzk {

SimpleCommandRequest::SimpleCommandRequest(Device *device, CommandBuilder builder)
    : DeviceRequest(device)
    , m_builder(std::move(builder))
{}

void SimpleCommandRequest::send()
{
    DeviceRequest::send();
    if (nCmdsSent() > 0)
        return;
    // Nothing to wait for; the caller connects after send() returns.
    QTimer::singleShot(0, this, [this] {
        qCWarning(lcDevice) << "Simple command request without commands.";
        fail(ErrorProcessing);
    });
}

QList<DeviceCommand>
SimpleCommandRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return m_builder(factory);
}

void SimpleCommandRequest::processResponse(const AbstractHeaderPtr &header, const QByteArray &)
{
    if (header->protocolVersion() == AbstractHeader::ProtocolVersion::V2) {
        const auto *basic = dynamic_cast<const BasicHeader *>(header.get());
        const auto generic = basic ? basic->genericMsg() : std::nullopt;
        if (generic && (generic->flags & 0x80) && device())
            device()->processAncillaryNotification(*basic);
    }
    ++m_nReplies;
    if (m_nReplies == nCmdsSent())
        finish();
}

} // namespace Lzk
