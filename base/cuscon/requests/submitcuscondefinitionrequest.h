#pragma once

#include "cuscondevicerequest.h"

#include <memory>

namespace Lzk {

class CusConDefinition;

// Installs a controller on a device: the part of the definition that concerns the device.
class SubmitCusConDefinitionRequest final : public CusConDeviceRequest
{
    Q_OBJECT
public:
    SubmitCusConDefinitionRequest(Device *device,
                                  std::shared_ptr<const CusConDefinition> definition);

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;

private:
    std::shared_ptr<const CusConDefinition> m_definition;
};

} // namespace Lzk
