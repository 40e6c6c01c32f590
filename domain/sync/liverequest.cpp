#include "liverequest.h"

#include <base/devices/simplecommandrequest.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

SimpleCommandRequest *buildV2LiveRequest(Device *device, const LiveCmdGroup &group)
{
    return new SimpleCommandRequest(device, [group](const AbstractDeviceCommandFactory *factory) {
        const DeviceCommand cmd = buildV2LiveGroupCmd(*factory, group);
        // No command at all makes the request fail rather than wait for an answer.
        return cmd.header ? QList<DeviceCommand>{cmd} : QList<DeviceCommand>{};
    });
}

} // namespace Lzk
