#pragma once

#include "deviceids.h"

#include <QLatin1StringView>

#include <span>

namespace Lzk {

// One table per id space, so that each device family still to come adds rows, not switches.

// Preset type ids by name.
namespace PresetTypes {
inline constexpr PresetTypeId Jx250{250};
inline constexpr PresetTypeId Jx251{251};
inline constexpr PresetTypeId Rdmx{252};
inline constexpr PresetTypeId Jx360{360};
inline constexpr PresetTypeId Kt2{2000};
inline constexpr PresetTypeId Type2100{2100}; // developer presets of device type 72; undescribed
inline constexpr PresetTypeId DaXover{4000};
inline constexpr PresetTypeId DaGlobal{4001};
inline constexpr PresetTypeId DaAmp{4002};
inline constexpr PresetTypeId DaChannel{4003}; // global definition, no image
inline constexpr PresetTypeId Wbrn2{6401};
inline constexpr PresetTypeId Zpr{6500};
inline constexpr PresetTypeId ZprUser{6501};
inline constexpr PresetTypeId VirtualMatrix{6502};
inline constexpr PresetTypeId VirtualMatrixEq{6504};
} // namespace PresetTypes

// The definition a preset type is read from; the repository maps each to its file.
enum class PresetDefinition : quint8 {
    Zpr,
    Kt2,
    Wbrn2,
    ZprUser,
    VirtualMatrix,
    Jx,
    Rdmx,
    DaXover,
    DaGlobal,
    DaAmp,
};

// The device-image family whose mapper converts a preset type; None: no binary form.
enum class ImageFamily : quint8 { None, Jx, Rdmx, DaXover, DaGlobal, DaAmp, Zpr, ZprUser };

struct PresetTypeRow
{
    PresetTypeId id{};
    QLatin1StringView name;
    PresetDefinition definition = PresetDefinition::Zpr;
    ImageFamily family = ImageFamily::None;
};

// One row per described preset type; a new image family adds its rows here.
std::span<const PresetTypeRow> presetTypeTable();
// Null for a preset type without row (2100 among them).
const PresetTypeRow *presetTypeRow(PresetTypeId id);

QLatin1StringView imageFamilyName(ImageFamily family);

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
