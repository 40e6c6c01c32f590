#include "tdevicedata.h"

#include <base/core/recordcodec.h>

namespace Lzk {

std::optional<tDeviceData> tDeviceData::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != byteSize)
        return std::nullopt;
    return readRecord<tDeviceData>(bytes);
}

void tDeviceData::writeTo(char *d) const
{
    storeRecord(d, *this);
}

QByteArray tDeviceData::toBytes() const
{
    return recordBytes(*this);
}

bool deviceNamesEqual(const std::array<char, tDeviceData::nameSize> &a,
                      const std::array<char, tDeviceData::nameSize> &b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

bool operator==(const tDeviceData &a, const tDeviceData &b)
{
    const bool same = a.deviceTypeId == b.deviceTypeId && a.firmwareVersion == b.firmwareVersion
                      && a.serial == b.serial && a.genericFlags == b.genericFlags && a.ip == b.ip
                      && a.hardwareFeatures == b.hardwareFeatures
                      && a.startupPreset == b.startupPreset
                      && a.nComponentsClaimed == b.nComponentsClaimed
                      && deviceNamesEqual(a.name, b.name) && a.vendorId == b.vendorId
                      && a.firmwareVariant == b.firmwareVariant && a.metaFlags == b.metaFlags;
    if (!same)
        return false;
    // Without an address the gateway and prefix are leftovers and do not count.
    return a.ip == 0 || (a.gateway == b.gateway && a.subnetPrefixLength == b.subnetPrefixLength);
}

} // namespace Lzk
