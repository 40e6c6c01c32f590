#pragma once

#include <base/device/devicespecmini.h>
#include <base/devices/pulsetiming.h>
#include <domain/capabilities/zudamp2s.h>

#include <QList>
#include <QString>

#include <chrono>

namespace Lzl {

// One simulated Amp2 device of the demo set; the flag goes to the simulated-device builder.
struct DemoSpecAmp2
{
    Lzk::DeviceSpecMini spec;
    QString name;
    bool flag = false;

    friend bool operator==(const DemoSpecAmp2 &, const DemoSpecAmp2 &) = default;
};

} // namespace Lzl

// The program's fixed configuration. Texts shown to users are untranslated sources,
// translated where they are used in the context "Config" or "Config::Zud".
namespace Config {

extern const QString DeviceDefinitionSuffix;
extern const QString PowerAmpDefinitionSuffix;
extern const QString ProjectFileSuffix;
extern const QString CusConDefinitionSuffix;
extern const QString UserPresetSuffix;
extern const QString ChannelPresetSuffix;
extern const QString BrandName;
extern const QString AppName;
extern const QString ApplicationBrandId;
extern const QString RescueDirName;
extern const QString BaseUrl;

inline constexpr const char *DeviceDefinitionFileDescription = "Device Definition Data";
inline constexpr const char *PowerAmpDefinitionFileDescription = "Power Amp Definition Data";
inline constexpr const char *FullAppName = "Zelkora System";
inline constexpr const char *ModuleNameManager = "System Manager";
inline constexpr const char *ModuleNameDesigner = "Vareru Dazazori";
inline constexpr const char *ModuleNameController = "Controller";

inline constexpr qint64 FlashMbitDefault = 16;
inline constexpr std::chrono::milliseconds PulsePeriod = Lzk::PulseTiming::pulsePeriod;
inline constexpr std::chrono::milliseconds ConnectionTimeout = Lzk::PulseTiming::connectionTimeout;
inline constexpr std::chrono::milliseconds MonitoringPeriod = Lzk::PulseTiming::monitoringPeriod;
inline constexpr std::chrono::seconds TimeoutFwUpload{60};
inline constexpr bool AllowCrossBrandPresetLibUpload = false;

// Empty: scenario files of every vendor are accepted.
extern const QList<Lzk::VendorId> RestrictToVendorIds;

extern const QList<Lzl::DemoSpecAmp2> DemoAmp2s;
// Relative to the folder "demo-projects".
extern const QStringList DemoDdds;
extern const QStringList DemoCusCons;

// Translated on each call, so a translator installed after start-up takes effect.
QString deviceDefinitionFileFilter();
QString powerAmpDefinitionFileFilter();

namespace Zud {

extern const QString ProjectFileSuffix;
extern const QString SpeakerDefinitionFileSuffix;
extern const QString DemoDeviceModelName;
extern const Lzk::DeviceSpecMini DemoDeviceModelSpec;

inline constexpr const char *ProjectFileDescription = "ZUD project file";
inline constexpr const char *SpeakerDefinitionFileDescription = "ZUD Speaker Definition";
inline constexpr const char *ModuleName = "ZUD";
inline constexpr const char *WindowTitle = "ZUD";

inline constexpr Lzk::VendorId ApplicationVendorId{1};

// The designer's Amp2 device types, Amp2s, come from the capabilities of the domain layer.

QString speakerDefinitionFileFilter();

} // namespace Zud

namespace Zub {

extern const QList<Lzk::DeviceSpecMini> SupportedDeviceTypes;

} // namespace Zub

} // namespace Config
