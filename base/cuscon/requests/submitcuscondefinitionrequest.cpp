#include "submitcuscondefinitionrequest.h"

#include <base/binary/binaryconverter.h>
#include <base/core/logging.h>
#include <base/cuscon/definition/cuscondefinition.h>
#include <base/devices/device.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

SubmitCusConDefinitionRequest::SubmitCusConDefinitionRequest(
    Device *device, std::shared_ptr<const CusConDefinition> definition)
    : CusConDeviceRequest(device)
    , m_definition(std::move(definition))
{}

QList<DeviceCommand>
SubmitCusConDefinitionRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    const BinaryConverter *converter = device()->binaryConverter();
    if (!m_definition || !converter) {
        qCWarning(lcDevice).noquote()
            << "No custom controller or converter to submit to" << device()->technicalName();
        return {};
    }
    try {
        const QByteArray data = m_definition->dataForDevice(device()->uniqueId(), *converter);
        return {factory->customControllerCmd(false, m_definition->infoStruct(), data)};
    } catch (const Exception &e) {
        // send() runs in the caller's slot: a request never throws.
        qCWarning(lcDevice).noquote() << "Cannot convert custom controller"
                                      << m_definition->technicalName() << ":" << e.message();
        return {};
    }
}

} // namespace Lzk
