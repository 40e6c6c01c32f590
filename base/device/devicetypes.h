#pragma once

#include "deviceids.h"

#include <QLatin1StringView>

#include <span>

namespace Lzk {

// Device type ids by name.
namespace DeviceTypes {
inline constexpr DeviceTypeId Wbrn2{64};
inline constexpr DeviceTypeId Type72{72};
inline constexpr DeviceTypeId Kt2{134};
inline constexpr DeviceTypeId Type154{154};
inline constexpr DeviceTypeId DspAmp{176};           // DSP-amplifier platform
inline constexpr DeviceTypeId DspAmpController{177}; // same platform, holds amp presets
inline constexpr DeviceTypeId Jx257{257};
inline constexpr DeviceTypeId BeamSteering{273};
inline constexpr DeviceTypeId Jx1025{1025};
} // namespace DeviceTypes

struct DeviceTypeRow
{
    DeviceTypeId id{};
    QLatin1StringView name;
};

// One row per device type the code names; a new device family adds its rows here.
std::span<const DeviceTypeRow> deviceTypeTable();
// Null for a device type without row.
const DeviceTypeRow *deviceTypeRow(DeviceTypeId id);

} // namespace Lzk
