#pragma once

#include <QByteArray>

namespace Lzk {
class DeviceDataExtension;
} // namespace Lzk

namespace Lzl {

// Overwrite the first record of their type in one component, in place. Throw
// Lzk::ExtensionReplaceFailed ("not available", "size mismatch", "current value incomplete").
void replaceExtensionInputItem(Lzk::DeviceDataExtension &extension,
                               const QByteArray &record,
                               int component);
void replaceExtensionMasterGainItem(Lzk::DeviceDataExtension &extension,
                                    const QByteArray &record,
                                    int component);

} // namespace Lzl
