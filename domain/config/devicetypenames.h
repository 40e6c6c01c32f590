#pragma once

#include <base/device/deviceids.h>

#include <QString>

namespace Lzl {

// Fills the table of device type display names; later calls change nothing.
void initDeviceTypeNames();
// Empty for an unknown type, and before initDeviceTypeNames.
QString deviceTypeName(Lzk::DeviceTypeId deviceTypeId);

} // namespace Lzl
