#pragma once

#include <QByteArray>

namespace Lzk {

class DeviceData;
class DeviceDataExtension;

// Applies a device-data notification to the data a device object caches, so that the data
// need not be read again.
class DeviceNotificationProcessor
{
public:
    virtual ~DeviceNotificationProcessor() = default;
    // True when applied, also in part; false when ignored.
    virtual bool applyDeviceDataNotification(const QByteArray &message,
                                             DeviceData &data,
                                             DeviceDataExtension &extension) const = 0;
};

} // namespace Lzk
