#pragma once

#include <base/core/firmwareversionnumber.h>

// First firmware versions of the ZPR family that have a feature.
namespace Zpr {

inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareEditableLimiters{1, 0, 0, 5};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareIdentifyVariant{1, 0, 2, 0};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareDeviceDataNotification{1, 0, 2, 3};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwarePresetListBasePresets{1, 0, 3, 2};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareReadUserPreset{1, 0, 3, 3};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareLiveCmdStereoLink{1, 0, 3, 3};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareReorderUserPreset{1, 0, 3, 4};
inline constexpr Lzk::FirmwareVersionNumber MinimumFirmwareV2FWU{0, 128, 0, 100};

} // namespace Zpr
