#include "tdevicedata.h"

#include <base/core/littleendian.h>

#include <cstring>

namespace Lzk {

std::optional<tDeviceData> tDeviceData::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    const char *d = bytes.data();
    tDeviceData r;
    r.deviceTypeId = loadLe<quint16>(d + 0);
    r.subnetPrefixLength = loadLe<quint8>(d + 2);
    r.diagnosticState = loadLe<quint8>(d + 3);
    r.firmwareVersion = loadLe<quint32>(d + 4);
    r.serial = loadLe<quint16>(d + 8);
    r.genericFlags = loadLe<quint16>(d + 10);
    r.metaFlags = loadLe<quint16>(d + 12);
    r.gateway = loadLe<quint32>(d + 14);
    r.ip = loadLe<quint32>(d + 18);
    r.hardwareFeatures = loadLe<quint32>(d + 22);
    r.startupPreset = loadLe<quint8>(d + 26);
    r.nComponentsClaimed = loadLe<quint8>(d + 27);
    r.firmwareVariant = loadLe<quint8>(d + 28);
    std::memcpy(r.reserved1.data(), d + 29, r.reserved1.size());
    std::memcpy(r.name.data(), d + 33, r.name.size());
    r.vendorId = loadLe<quint8>(d + 65);
    std::memcpy(r.reserved2.data(), d + 66, r.reserved2.size());
    return r;
}

void tDeviceData::writeTo(char *d) const
{
    storeLe<quint16>(d + 0, deviceTypeId);
    storeLe<quint8>(d + 2, subnetPrefixLength);
    storeLe<quint8>(d + 3, diagnosticState);
    storeLe<quint32>(d + 4, firmwareVersion);
    storeLe<quint16>(d + 8, serial);
    storeLe<quint16>(d + 10, genericFlags);
    storeLe<quint16>(d + 12, metaFlags);
    storeLe<quint32>(d + 14, gateway);
    storeLe<quint32>(d + 18, ip);
    storeLe<quint32>(d + 22, hardwareFeatures);
    storeLe<quint8>(d + 26, startupPreset);
    storeLe<quint8>(d + 27, nComponentsClaimed);
    storeLe<quint8>(d + 28, firmwareVariant);
    std::memcpy(d + 29, reserved1.data(), reserved1.size());
    std::memcpy(d + 33, name.data(), name.size());
    storeLe<quint8>(d + 65, vendorId);
    std::memcpy(d + 66, reserved2.data(), reserved2.size());
}

QByteArray tDeviceData::toBytes() const
{
    QByteArray bytes(size, '\0');
    writeTo(bytes.data());
    return bytes;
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
