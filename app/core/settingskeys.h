#pragma once

#include <QLatin1StringView>

// Keys of the per-user settings store (INI, organisation and application from Config).
// Each user opens its own short-lived QSettings; nothing is cached.
namespace SettingsKeys {

// Path keys at the top level; "...Fnam" holds a file, "...Path" a file or its folder.
inline constexpr QLatin1StringView PresetLibFnam{"presetLibFnam"};
inline constexpr QLatin1StringView SfwuFnam{"sfwuFnam"};
inline constexpr QLatin1StringView FirmwareFnam{"firmwareFnam"};
inline constexpr QLatin1StringView DddUploadFnam{"dddUploadFnam"};
inline constexpr QLatin1StringView DddBrowseFnam{"dddBrowseFnam"};
inline constexpr QLatin1StringView PaddBrowseFnam{"paddBrowseFnam"};
inline constexpr QLatin1StringView CusConPath{"cusConPath"};
inline constexpr QLatin1StringView Kt2XmlExportPath{"kt2XmlExportPath"};
inline constexpr QLatin1StringView FirImportPath{"firImportPath"};
inline constexpr QLatin1StringView BinaryPath{"binaryPath"};
inline constexpr QLatin1StringView SpkExportPath{"spkExportPath"};
inline constexpr QLatin1StringView DddExportPath{"dddExportPath"};
inline constexpr QLatin1StringView MeasurementPath{"measurementPath"};
inline constexpr QLatin1StringView ExcitationPath{"excitationPath"};
inline constexpr QLatin1StringView DeviceLogPath{"deviceLogPath"};
inline constexpr QLatin1StringView SystemReportPath{"systemReportPath"};
inline constexpr QLatin1StringView JsonScriptedZudResultPath{"jsonScriptedZudResultPath"};
inline constexpr QLatin1StringView PaddImportPath{"paddImportPath"};
inline constexpr QLatin1StringView ZsdImportPath{"zsdImportPath"};
inline constexpr QLatin1StringView SystemXglcPath{"systemXglcPath"};
inline constexpr QLatin1StringView ExportAudienceDistributionPath{"exportAudienceDistributionPath"};
inline constexpr QLatin1StringView AutoEqParamPath{"autoEqParamPath"};
inline constexpr QLatin1StringView EncoderLibListPath{"encoderLibListPath"};
inline constexpr QLatin1StringView CsvSpectraPath{"csvSpectraPath"};
inline constexpr QLatin1StringView SpkSpectraPath{"spkSpectraPath"};
inline constexpr QLatin1StringView UserPresetPath{"userPresetPath"};
inline constexpr QLatin1StringView ChannelPresetPath{"channelPresetPath"};

// File suggested by deviceLogPath on a first start, inside the documents folder.
inline constexpr QLatin1StringView DefaultDeviceLogFile{"temperatures.log"};

// Project state: at the top level for the developer editor, in group SystemGroup for the
// designer.
inline constexpr QLatin1StringView SystemGroup{"system"};
inline constexpr QLatin1StringView ProjectFnam{"projectFnam"};
inline constexpr QLatin1StringView IsProjectDirty{"isProjectDirty"};
inline constexpr QLatin1StringView RecentlyUsedPath{"recentlyUsedPath"};
inline constexpr QLatin1StringView RecentProjects{"recentProjects"};
inline constexpr QLatin1StringView RecentProjectFile{"file"};

// Check boxes of the channel paste dialog, all true by default.
inline constexpr QLatin1StringView PasteDialogGroup{"LogicalChannelPasteDialog"};
inline constexpr QLatin1StringView PasteEq{"eq"};
inline constexpr QLatin1StringView PasteGain{"gain"};
inline constexpr QLatin1StringView PasteDelay{"delay"};
inline constexpr QLatin1StringView PasteNameColour{"nameColour"};
inline constexpr QLatin1StringView PastePolarity{"polarity"};
inline constexpr QLatin1StringView PasteMute{"mute"};
inline constexpr QLatin1StringView PasteSpeakerPreset{"speakerPreset"};

} // namespace SettingsKeys
