#pragma once

#include <QHashFunctions>
#include <QString>

class QDebug;

namespace Lzk {

// Distinct types so that a vendor, a device type and a preset type cannot be swapped in a
// signature. Make one with VendorId{4}; read the number with toInt().
enum class VendorId : quint8 {};
enum class DeviceTypeId : qint32 {};
enum class PresetTypeId : qint32 {};

inline constexpr VendorId undefinedVendorId{255};
inline constexpr quint16 noModelId = 0xFFFF;
// Device types from here on are systems assembled from several components.
inline constexpr qint32 firstConfigurableSystemType = 256;

constexpr int toInt(VendorId id) noexcept
{
    return static_cast<quint8>(id);
}
constexpr int toInt(DeviceTypeId id) noexcept
{
    return static_cast<qint32>(id);
}
constexpr int toInt(PresetTypeId id) noexcept
{
    return static_cast<qint32>(id);
}

constexpr bool isConfigurableSystem(DeviceTypeId id) noexcept
{
    return toInt(id) >= firstConfigurableSystemType;
}

inline size_t qHash(VendorId id, size_t seed = 0) noexcept
{
    return ::qHash(toInt(id), seed);
}
inline size_t qHash(DeviceTypeId id, size_t seed = 0) noexcept
{
    return ::qHash(toInt(id), seed);
}
inline size_t qHash(PresetTypeId id, size_t seed = 0) noexcept
{
    return ::qHash(toInt(id), seed);
}

// "0x01", "0xff".
QString vendorIdToString(VendorId id);

QDebug operator<<(QDebug debug, VendorId id);

} // namespace Lzk
