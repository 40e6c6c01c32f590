#pragma once

#include <base/devices/devicenotificationprocessor.h>

namespace Lzl {

// Patches the cached record and extension records field by field from a device-data
// notification. Notifications are device input: every length is checked before it is read.
class DeviceNotificationProcUniversal final : public Lzk::DeviceNotificationProcessor
{
public:
    static constexpr qsizetype headSize = 2; // flags byte, one ignored byte

    bool applyDeviceDataNotification(const QByteArray &message,
                                     Lzk::DeviceData &data,
                                     Lzk::DeviceDataExtension &extension) const override;
    // Applies the records of the first component of `received`; may throw
    // Lzk::ExtensionReplaceFailed, leaving the records before the failing one applied.
    void applyExtension(const Lzk::DeviceDataExtension &received,
                        Lzk::DeviceData &data,
                        Lzk::DeviceDataExtension &extension) const;
};

} // namespace Lzl
