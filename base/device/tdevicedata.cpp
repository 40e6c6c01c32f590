#include "tdevicedata.h"

#include <QtEndian>

#include <cstring>

namespace Lzk {

namespace {

template <typename T> T readLe(const char *data, qsizetype offset)
{
    return qFromLittleEndian<T>(data + offset);
}

template <typename T> void writeLe(char *data, qsizetype offset, T value)
{
    qToLittleEndian<T>(value, data + offset);
}

} // namespace

std::optional<tDeviceData> tDeviceData::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    const char *d = bytes.data();
    tDeviceData r;
    r.deviceTypeId = readLe<quint16>(d, 0);
    r.subnetPrefixLength = readLe<quint8>(d, 2);
    r.diagnosticState = readLe<quint8>(d, 3);
    r.firmwareVersion = readLe<quint32>(d, 4);
    r.serial = readLe<quint16>(d, 8);
    r.genericFlags = readLe<quint16>(d, 10);
    r.metaFlags = readLe<quint16>(d, 12);
    r.gateway = readLe<quint32>(d, 14);
    r.ip = readLe<quint32>(d, 18);
    r.hardwareFeatures = readLe<quint32>(d, 22);
    r.startupPreset = readLe<quint8>(d, 26);
    r.nComponentsClaimed = readLe<quint8>(d, 27);
    r.firmwareVariant = readLe<quint8>(d, 28);
    std::memcpy(r.reserved1.data(), d + 29, r.reserved1.size());
    std::memcpy(r.name.data(), d + 33, r.name.size());
    r.vendorId = readLe<quint8>(d, 65);
    std::memcpy(r.reserved2.data(), d + 66, r.reserved2.size());
    return r;
}

void tDeviceData::writeTo(char *d) const
{
    writeLe<quint16>(d, 0, deviceTypeId);
    writeLe<quint8>(d, 2, subnetPrefixLength);
    writeLe<quint8>(d, 3, diagnosticState);
    writeLe<quint32>(d, 4, firmwareVersion);
    writeLe<quint16>(d, 8, serial);
    writeLe<quint16>(d, 10, genericFlags);
    writeLe<quint16>(d, 12, metaFlags);
    writeLe<quint32>(d, 14, gateway);
    writeLe<quint32>(d, 18, ip);
    writeLe<quint32>(d, 22, hardwareFeatures);
    writeLe<quint8>(d, 26, startupPreset);
    writeLe<quint8>(d, 27, nComponentsClaimed);
    writeLe<quint8>(d, 28, firmwareVariant);
    std::memcpy(d + 29, reserved1.data(), reserved1.size());
    std::memcpy(d + 33, name.data(), name.size());
    writeLe<quint8>(d, 65, vendorId);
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
