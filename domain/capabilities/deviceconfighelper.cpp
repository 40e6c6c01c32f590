#include "deviceconfighelper.h"

#include "zudamp2s.h"

#include <base/binary/daglobal/daglobalspecs.h>
#include <base/binary/daglobal/ovixnames.h>
#include <base/binary/zpr/zprfirmware.h>
#include <base/binary/zpr/zprnames.h>
#include <base/config/deviceconfigrepo.h>
#include <base/device/devicedata.h>
#include <base/device/devicespecmini.h>
#include <base/presettree/presetdescription.h>

#include <algorithm>
#include <initializer_list>

namespace Lzl::DeviceConfigHelper {

namespace {

using Lzk::DeviceTypeId;
using Lzk::FirmwareVersionNumber;

// Type 154 counts its firmware from a different base than the rest of the ZPR family.
constexpr FirmwareVersionNumber Minimum154Notifications{0, 101, 0, 0};
constexpr FirmwareVersionNumber Minimum154CusCon{0, 102, 0, 100};

constexpr int Type154 = 154;

bool isOneOf(DeviceTypeId type, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), Lzk::toInt(type)) != ids.end();
}

bool isIn(DeviceTypeId type, int first, int last)
{
    return Lzk::toInt(type) >= first && Lzk::toInt(type) <= last;
}

// Device types whose developer preset type is 6500.
bool isDeveloper6500Type(DeviceTypeId type)
{
    return Lzk::toInt(type) == 65 || isIn(type, 128, 133) || isOneOf(type, {135, 136})
           || isIn(type, 138, 157);
}

bool hasInputFir(DeviceTypeId type)
{
    return isOneOf(type, {257, 273, 1025});
}

bool isAmp2(DeviceTypeId type)
{
    return isOneOf(type, {176, 177});
}

bool is154(DeviceTypeId type)
{
    return Lzk::toInt(type) == Type154;
}

bool isZprHardwareType(DeviceTypeId type)
{
    return isIn(type, 128, 157) && !isOneOf(type, {134, 137, Type154});
}

// Features that ZPR hardware and type 154 gained with a firmware update; every other type
// has them from the start.
bool zprFirmwareAtLeast(const Lzk::DeviceData &device, const FirmwareVersionNumber &zprMinimum)
{
    const DeviceTypeId type = device.typeId();
    if (isZprHardwareType(type))
        return device.firmwareVersion() >= zprMinimum;
    if (is154(type))
        return device.firmwareVersion() >= Minimum154Notifications;
    return true;
}

} // namespace

Lzk::PresetTypeId developerPresetIdByDeviceId(DeviceTypeId type)
{
    int id = 0;
    if (Lzk::toInt(type) == 64)
        id = 6401;
    else if (isDeveloper6500Type(type))
        id = 6500;
    else if (Lzk::toInt(type) == 72)
        id = 2100;
    else if (Lzk::toInt(type) == 134)
        id = 2000;
    else if (isAmp2(type))
        id = 4000;
    else if (isOneOf(type, {257, 1025}))
        id = 251;
    else if (Lzk::toInt(type) == 273)
        id = 252;
    return Lzk::PresetTypeId{id};
}

Lzk::PresetTypeId zudPresetIdByDeviceId(DeviceTypeId type)
{
    int id = 6501;
    if (isAmp2(type))
        id = 4001;
    else if (isOneOf(type, {257, 1025}))
        id = 251;
    else if (Lzk::toInt(type) == 273)
        id = 252;
    return Lzk::PresetTypeId{id};
}

bool isConversionPossible(DeviceTypeId from, DeviceTypeId to)
{
    return developerPresetIdByDeviceId(from) == developerPresetIdByDeviceId(to);
}

const Lzk::PresetDescription *developerDescriptionByDeviceId(const Lzk::DeviceConfigRepo &repo,
                                                             DeviceTypeId type)
{
    return repo.configByPresetTypeId(developerPresetIdByDeviceId(type));
}

const Lzk::PresetDescription *zudDescriptionByDeviceId(const Lzk::DeviceConfigRepo &repo,
                                                       DeviceTypeId type)
{
    return repo.configByPresetTypeId(zudPresetIdByDeviceId(type));
}

bool hasHwVersions(DeviceTypeId type)
{
    return isZprHardware(type);
}

bool isZprHardware(DeviceTypeId type)
{
    return isZprHardwareType(type);
}

bool usesZprHardwareFeatures(DeviceTypeId type)
{
    if (is154(type))
        return true;
    if (hasInputFir(type))
        return false;
    return isDeveloper6500Type(type);
}

int inputFirSize(DeviceTypeId type)
{
    return hasInputFir(type) ? 1024 : 0;
}

double latencyShiftFirstComponent(DeviceTypeId type)
{
    return hasInputFir(type) ? -1.04e-05 : 0.0;
}

bool hasAmp2PresetScheme(DeviceTypeId type)
{
    return isAmp2(type);
}

bool hasDspAmpAmpPresets(DeviceTypeId type)
{
    return Lzk::toInt(type) == 177;
}

PresetStructure presetStructureForDti(DeviceTypeId type)
{
    if (isAmp2(type))
        return PresetStructure::Amp2Scheme;
    if (hasInputFir(type))
        return PresetStructure::NoUserPresets;
    if (isDeveloper6500Type(type))
        return PresetStructure::ZprUserPresets;
    return PresetStructure::Other;
}

QRegularExpression deviceNameRegExpForDti(DeviceTypeId type)
{
    // Printable ASCII and U+00C0 to U+00FF, 1 to 31 characters, no blank at either end.
    static const QRegularExpression defaultDeviceName(QStringLiteral(
        R"([[:graph:]\xc0-\xff](?:[[:print:]\xc0-\xff]{0,29}[[:graph:]\xc0-\xff])?)"));
    return Lzk::toInt(type) == 176 ? Lzk::Ovix::DeviceNameRegExp : defaultDeviceName;
}

QRegularExpression presetNameRegExpForDti(DeviceTypeId type)
{
    if (is154(type))
        return Lzk::PresetDescription::DefaultPresetNameRegExp;
    if (Lzk::toInt(type) == 176)
        return Lzk::Ovix::PresetNameRegExp;
    if (isDeveloper6500Type(type))
        return Zpr::PresetNameRegExp;
    return Lzk::PresetDescription::DefaultPresetNameRegExp;
}

bool usesLongSerial(const Lzk::DeviceData &device)
{
    return Lzk::toInt(device.vendorId()) == 4;
}

bool isReadingUserPresetsBroken(const Lzk::DeviceData &device)
{
    const DeviceTypeId type = device.typeId();
    return isDeveloper6500Type(type) && !is154(type)
           && device.firmwareVersion() < Zpr::MinimumFirmwareReadUserPreset;
}

PresetStructure presetStructure(const Lzk::DeviceData &device)
{
    if (isReadingUserPresetsBroken(device))
        return PresetStructure::NoUserPresets;
    return presetStructureForDti(device.typeId());
}

QRegularExpression presetNameRegExpForDevice(const Lzk::DeviceData &device)
{
    return presetNameRegExpForDti(device.typeId());
}

bool hasEditableLimiters(const Lzk::DeviceData &device)
{
    return is154(device.typeId())
           || device.firmwareVersion() >= Zpr::MinimumFirmwareEditableLimiters;
}

bool hasV2FWU(const Lzk::DeviceData &device)
{
    return isOneOf(device.typeId(), {Type154, 176, 177})
           || device.firmwareVersion() >= Zpr::MinimumFirmwareV2FWU;
}

bool hasLiveModeStereoLinkCmd(const Lzk::DeviceData &device)
{
    return is154(device.typeId())
           || device.firmwareVersion() >= Zpr::MinimumFirmwareLiveCmdStereoLink;
}

bool supportsIdentifyCmd(const Lzk::DeviceData &device)
{
    return isOneOf(device.typeId(), {Type154, 176, 273});
}

bool supportsEraseCusConCmd(const Lzk::DeviceData &device)
{
    return isAmp2(device.typeId())
           && device.firmwareVersion() >= DAGlobalBin::MinimumFirmwareSpecialReset;
}

bool supportsResetLiveDataCmd(const Lzk::DeviceData &device)
{
    return supportsEraseCusConCmd(device);
}

InputSelectMechanism inputSelectMechanism(const Lzk::DeviceData &device)
{
    if (isAmp2(device.typeId()))
        return InputSelectMechanism::Amp2;
    if (Lzk::toInt(device.typeId()) == 273)
        return InputSelectMechanism::Type273;
    return InputSelectMechanism::None;
}

std::optional<PresetLibraryType> presetLibraryType(const Lzk::DeviceData &device)
{
    if (Lzk::toInt(device.vendorId()) == 29 && Lzk::toInt(device.typeId()) == 273)
        return PresetLibraryType::VendorLibrary;
    return std::nullopt;
}

bool hasReadOnlyPresetLib(const Lzk::DeviceData &device)
{
    return presetLibraryType(device).has_value();
}

bool hasFWVariantIdentification(const Lzk::DeviceData &device)
{
    return zprFirmwareAtLeast(device, Zpr::MinimumFirmwareIdentifyVariant);
}

bool hasSaneDeviceDataNotification(const Lzk::DeviceData &device)
{
    return zprFirmwareAtLeast(device, Zpr::MinimumFirmwareDeviceDataNotification);
}

bool hasPresetListBasePreset(const Lzk::DeviceData &device)
{
    const DeviceTypeId type = device.typeId();
    if (is154(type))
        return device.firmwareVersion() >= Minimum154Notifications;
    if (isDeveloper6500Type(type))
        return device.firmwareVersion() >= Zpr::MinimumFirmwarePresetListBasePresets;
    return false;
}

bool hasCusConSupport(const Lzk::DeviceData &device)
{
    const DeviceTypeId type = device.typeId();
    if (isAmp2(type))
        return true;
    if (is154(type))
        return device.firmwareVersion() >= Minimum154CusCon;
    return false;
}

bool hasPresetReorderSupport(const Lzk::DeviceData &device)
{
    const DeviceTypeId type = device.typeId();
    if (isOneOf(type, {Type154, 257, 273, 1025}))
        return true;
    if (isDeveloper6500Type(type))
        return device.firmwareVersion() >= Zpr::MinimumFirmwareReorderUserPreset;
    return false;
}

bool hasHardcodedZudSupport(const Lzk::DeviceSpecMini &spec)
{
    return std::any_of(Config::Zud::Amp2s.cbegin(), Config::Zud::Amp2s.cend(),
                       [&spec](const Config::Zud::Amp2Type &entry) { return entry.spec == spec; });
}

bool isDddUploadBroken(const Lzk::DeviceSpecMini &spec, const FirmwareVersionNumber &firmware)
{
    const bool brandMapped = spec == DAGlobalBin::SpecJX104D() || spec == DAGlobalBin::SpecVid31Amp();
    return brandMapped && firmware < Lzk::Ovix::MinimumFirmwareFullBrandMapSupport;
}

} // namespace Lzl::DeviceConfigHelper
