#include "submitcusconvaluerequest.h"

#include <base/binary/binaryconverter.h>
#include <base/core/logging.h>
#include <base/devices/device.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

SubmitCusConValueRequest::SubmitCusConValueRequest(Device *device,
                                                   const tCusConInfo &info,
                                                   const CusConValues &values)
    : CusConDeviceRequest(device)
    , m_info(info)
    , m_values(values)
{
    m_info.trailerSize = 0;
}

QList<DeviceCommand>
SubmitCusConValueRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    const BinaryConverter *converter = device()->binaryConverter();
    if (!converter) {
        qCWarning(lcDevice).noquote()
            << "No converter for custom-controller values of" << device()->technicalName();
        return {};
    }
    try {
        return {factory->submitCusConValuesCmd(
            m_info, converter->convertCusConValuesToBinaryPlusHeader(m_values))};
    } catch (const Exception &e) {
        // send() runs in the caller's slot: a request never throws.
        qCWarning(lcDevice).noquote() << "Cannot convert custom-controller values for"
                                      << device()->technicalName() << ":" << e.message();
        return {};
    }
}

} // namespace Lzk
