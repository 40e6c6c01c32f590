#pragma once

#include "cuscondevicerequest.h"

#include <base/cuscon/cusconvalue.h>
#include <base/protocol/commands/tcusconinfo.h>

namespace Lzk {

// Writes the values of one controller to a device.
class SubmitCusConValueRequest final : public CusConDeviceRequest
{
    Q_OBJECT
public:
    // The identity goes out with a trailer size of 0, whatever `info` holds.
    SubmitCusConValueRequest(Device *device, const tCusConInfo &info, const CusConValues &values);

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;

private:
    tCusConInfo m_info;
    CusConValues m_values;
};

} // namespace Lzk
