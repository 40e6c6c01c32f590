#include "extensionreplacers.h"

#include <base/device/devicedataextension.h>

namespace Lzl {

using Lzk::DeviceDataExtension;
using Lzk::ExtensionRecordType;

void replaceExtensionInputItem(DeviceDataExtension &extension,
                               const QByteArray &record,
                               int component)
{
    DeviceDataExtension::replaceRecord(
        extension, ExtensionRecordType::InputSelect, record, component);
}

void replaceExtensionMasterGainItem(DeviceDataExtension &extension,
                                    const QByteArray &record,
                                    int component)
{
    DeviceDataExtension::replaceRecord(
        extension, ExtensionRecordType::MasterGain, record, component);
}

} // namespace Lzl
