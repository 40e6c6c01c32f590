#include "config.h"

#include <base/binary/daglobal/daglobalspecs.h>

#include <QCoreApplication>

namespace Config {

const QString DeviceDefinitionSuffix = QStringLiteral("ddd");
const QString PowerAmpDefinitionSuffix = QStringLiteral("padd");
const QString ProjectFileSuffix = QStringLiteral("zprp");
const QString CusConDefinitionSuffix = QStringLiteral("cuscon");
const QString UserPresetSuffix = QStringLiteral("pup");
const QString ChannelPresetSuffix = QStringLiteral("channel");
const QString BrandName = QStringLiteral("Zelkora");
const QString AppName = QStringLiteral("System");
const QString ApplicationBrandId = QStringLiteral("zk");
const QString RescueDirName = QStringLiteral("rescue");
// A setting of the deployment; the build can override it.
#ifdef ZK_BASE_URL
const QString BaseUrl = QStringLiteral(ZK_BASE_URL);
#else
const QString BaseUrl = QStringLiteral("https://download.zelkora.example/system/");
#endif

const QList<Lzk::VendorId> RestrictToVendorIds;

// Static initialisation runs before main in this one translation unit, in this order.
const QList<Lzl::DemoSpecAmp2> DemoAmp2s{
    {DAGlobalBin::Spec4A4C(), QStringLiteral("4C DSP Controller"), false},
    {DAGlobalBin::SpecZarvo2025(), QStringLiteral("Zarvo 2025"), false},
};
const QStringList DemoDdds{QStringLiteral("./zpr-500-2.zprp"), QStringLiteral("./zpr-1000-4.zprp")};
const QStringList DemoCusCons;

namespace {

QString fileFilter(const char *context, const char *description, const QString &suffix)
{
    return QStringLiteral("%1 (*.%2)")
        .arg(QCoreApplication::translate(context, description), suffix);
}

} // namespace

QString deviceDefinitionFileFilter()
{
    return fileFilter("Config", DeviceDefinitionFileDescription, DeviceDefinitionSuffix);
}

QString powerAmpDefinitionFileFilter()
{
    return fileFilter("Config", PowerAmpDefinitionFileDescription, PowerAmpDefinitionSuffix);
}

namespace Zud {

const QString ProjectFileSuffix = QStringLiteral("zud");
const QString SpeakerDefinitionFileSuffix = QStringLiteral("zsd");
const QString DemoDeviceModelName = QStringLiteral("Tovik-Konfiguration");
const Lzk::DeviceSpecMini DemoDeviceModelSpec{Lzk::VendorId{1}, Lzk::DeviceTypeId{273}, {2}};

QString speakerDefinitionFileFilter()
{
    return fileFilter("Config::Zud", SpeakerDefinitionFileDescription, SpeakerDefinitionFileSuffix);
}

} // namespace Zud

namespace Zub {

const QList<Lzk::DeviceSpecMini> SupportedDeviceTypes{
    DAGlobalBin::Spec4A4C(), DAGlobalBin::Spec4A8C(), DAGlobalBin::SpecKT3Prototype()};

} // namespace Zub

} // namespace Config
