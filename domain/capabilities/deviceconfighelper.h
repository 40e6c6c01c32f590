#pragma once

#include "presetlibrarytype.h"

#include <base/core/firmwareversionnumber.h>
#include <base/device/deviceids.h>

#include <QRegularExpression>

#include <optional>

namespace Lzk {
class DeviceConfigRepo;
class DeviceData;
class PresetDescription;
struct DeviceSpecMini;
} // namespace Lzk

namespace Lzl {

// Layout of a device's preset list.
enum class PresetStructure : int {
    NoUserPresets = 0, // user presets cannot be read back
    ZprUserPresets = 1,
    Amp2Scheme = 2,
    Other = 3,
};

enum class InputSelectMechanism : int {
    None = 0,
    Type273 = 1,
    Amp2 = 2,
};

// What each device type, and each firmware of it, can do. Modules ask here rather than
// testing device type ids themselves. Queries on device data use the type, vendor and
// firmware of its first record.
namespace DeviceConfigHelper {

// By device type
Lzk::PresetTypeId developerPresetIdByDeviceId(Lzk::DeviceTypeId type);
Lzk::PresetTypeId zudPresetIdByDeviceId(Lzk::DeviceTypeId type);
// Two types without a developer preset type convert too.
bool isConversionPossible(Lzk::DeviceTypeId from, Lzk::DeviceTypeId to);
// Null when the repository does not describe the type's preset type.
const Lzk::PresetDescription *developerDescriptionByDeviceId(const Lzk::DeviceConfigRepo &repo,
                                                             Lzk::DeviceTypeId type);
const Lzk::PresetDescription *zudDescriptionByDeviceId(const Lzk::DeviceConfigRepo &repo,
                                                       Lzk::DeviceTypeId type);
bool hasHwVersions(Lzk::DeviceTypeId type);
bool isZprHardware(Lzk::DeviceTypeId type);
bool usesZprHardwareFeatures(Lzk::DeviceTypeId type);
int inputFirSize(Lzk::DeviceTypeId type);
// In the unit of the designer's channel delays; subtracted on the first component's channels.
double latencyShiftFirstComponent(Lzk::DeviceTypeId type);
bool hasAmp2PresetScheme(Lzk::DeviceTypeId type);
bool hasDspAmpAmpPresets(Lzk::DeviceTypeId type);
PresetStructure presetStructureForDti(Lzk::DeviceTypeId type);
QRegularExpression deviceNameRegExpForDti(Lzk::DeviceTypeId type);
QRegularExpression presetNameRegExpForDti(Lzk::DeviceTypeId type);

// By device data
bool usesLongSerial(const Lzk::DeviceData &device);
bool isReadingUserPresetsBroken(const Lzk::DeviceData &device);
PresetStructure presetStructure(const Lzk::DeviceData &device);
QRegularExpression presetNameRegExpForDevice(const Lzk::DeviceData &device);
bool hasEditableLimiters(const Lzk::DeviceData &device);
bool hasV2FWU(const Lzk::DeviceData &device);
bool hasLiveModeStereoLinkCmd(const Lzk::DeviceData &device);
bool supportsIdentifyCmd(const Lzk::DeviceData &device);
bool supportsEraseCusConCmd(const Lzk::DeviceData &device);
bool supportsResetLiveDataCmd(const Lzk::DeviceData &device);
InputSelectMechanism inputSelectMechanism(const Lzk::DeviceData &device);
std::optional<PresetLibraryType> presetLibraryType(const Lzk::DeviceData &device);
bool hasReadOnlyPresetLib(const Lzk::DeviceData &device);
bool hasFWVariantIdentification(const Lzk::DeviceData &device);
bool hasSaneDeviceDataNotification(const Lzk::DeviceData &device);
bool hasPresetListBasePreset(const Lzk::DeviceData &device);
bool hasCusConSupport(const Lzk::DeviceData &device);
bool hasPresetReorderSupport(const Lzk::DeviceData &device);

// By device spec
// Amp2 types the designer supports without a device definition.
bool hasHardcodedZudSupport(const Lzk::DeviceSpecMini &spec);
bool isDddUploadBroken(const Lzk::DeviceSpecMini &spec, const Lzk::FirmwareVersionNumber &firmware);

} // namespace DeviceConfigHelper

} // namespace Lzl
