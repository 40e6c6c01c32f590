#pragma once

#include "deviceids.h"

#include <QLatin1StringView>

#include <span>

namespace Lzk {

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

} // namespace Lzk
