#include "cusconctldefinition.h"

#include <base/devices/device.h>

#include <algorithm>

namespace Lzk {

int CusConCtlDefinition::nConnectionsTo(const Device &device, const TIAddr &address) const
{
    const quint32 id = device.uniqueId();
    return int(std::count_if(connections.begin(), connections.end(), [&](const auto &c) {
        return c.deviceUniqueId == id && c.address == address;
    }));
}

} // namespace Lzk
