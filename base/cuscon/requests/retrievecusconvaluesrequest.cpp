#include "retrievecusconvaluesrequest.h"

#include <base/binary/binaryconverter.h>
#include <base/core/logging.h>
#include <base/devices/device.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

RetrieveCusConValuesRequest::RetrieveCusConValuesRequest(const QByteArray &controllerId,
                                                         Device *device)
    : CusConDeviceRequest(device)
    , m_controllerId(controllerId)
{}

QList<DeviceCommand>
RetrieveCusConValuesRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return {factory->retrieveCusConValuesCmd(m_controllerId)};
}

void RetrieveCusConValuesRequest::processResponse(const AbstractHeaderPtr &header,
                                                  const QByteArray &blockData)
{
    const QByteArray data = replyData(*header, blockData);
    const BinaryConverter *converter = device() ? device()->binaryConverter() : nullptr;
    std::optional<CusConValues> values;
    if (converter)
        values = converter->buildCusConValuesFromBinaryPlusHeader(data);
    if (!values) {
        qCWarning(lcDevice).nospace() << "CusConTransfer block data invalid, size=" << data.size();
        fail(ErrorProcessing);
        return;
    }
    m_values = std::move(*values);
    finish();
}

} // namespace Lzk
