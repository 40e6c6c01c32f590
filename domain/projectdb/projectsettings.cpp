#include "projectsettings.h"

#include <base/device/devicespecmini.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Lzl {

namespace {

QJsonObject jsonObjectOf(const QByteArray &bytes)
{
    // Unreadable JSON reads as an empty object.
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

ProjectSettings::ProjectSettings(const QSqlDatabase &db, QObject *parent)
    : Lzk::SqlSingeltonTable(db, QStringLiteral("project_settings"), parent)
{
    checkFeatures();
}

void ProjectSettings::checkFeatures()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("PRAGMA table_info(%1);").arg(tableName()));
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    const struct
    {
        const char *column;
        bool ProjectSettings::*flag;
    } features[] = {
        {"device_configuration", &ProjectSettings::m_hasDeviceConfiguration},
        {"vendor_id", &ProjectSettings::m_hasModelColumns},
        {"revision", &ProjectSettings::m_hasLibraryMetadata},
        {"required_hw_features", &ProjectSettings::m_hasHwFeatures},
        {"is_full_user_selection_mode", &ProjectSettings::m_hasSelectionMode},
        {"brand_mapping", &ProjectSettings::m_hasBrandMapping},
        {"export_timestamp", &ProjectSettings::m_hasExportTime},
        {"ddd_upload_compat_version", &ProjectSettings::m_hasCompatVersion},
        {"ddd_signatures_ext", &ProjectSettings::m_hasSignaturesExt},
    };
    while (query.next()) {
        const QString name = query.value(nameField).toString();
        for (const auto &feature : features) {
            if (name == QLatin1String(feature.column))
                this->*(feature.flag) = true;
        }
    }
}

Lzk::DeviceTypeId ProjectSettings::deviceTypeId() const
{
    return Lzk::DeviceTypeId{get(QStringLiteral("device_type_id")).toInt()};
}

int ProjectSettings::vendorId() const
{
    return get(QStringLiteral("vendor_id")).toInt();
}

quint16 ProjectSettings::modelId() const
{
    if (!m_hasModelColumns)
        return Lzk::noModelId;
    return static_cast<quint16>(get(QStringLiteral("model_id")).toInt());
}

QString ProjectSettings::modelName() const
{
    if (!m_hasModelColumns)
        return {};
    return get(QStringLiteral("model_name")).toString();
}

int ProjectSettings::revision() const
{
    return m_hasLibraryMetadata ? get(QStringLiteral("revision")).toInt() : 0;
}

bool ProjectSettings::isStandalone() const
{
    return m_hasLibraryMetadata ? get(QStringLiteral("is_standalone")).toBool() : true;
}

int ProjectSettings::requiredHwFeatures() const
{
    return m_hasHwFeatures ? get(QStringLiteral("required_hw_features")).toInt() : 0;
}

bool ProjectSettings::isFullUserSelectionMode() const
{
    return m_hasSelectionMode ? get(QStringLiteral("is_full_user_selection_mode")).toBool() : false;
}

QJsonObject ProjectSettings::deviceConfiguration() const
{
    if (!m_hasDeviceConfiguration)
        return {};
    return jsonObjectOf(get(QStringLiteral("device_configuration")).toByteArray());
}

QByteArray ProjectSettings::brandMappingRaw() const
{
    return m_hasBrandMapping ? get(QStringLiteral("brand_mapping")).toByteArray() : QByteArray();
}

QJsonObject ProjectSettings::brandMapping() const
{
    return jsonObjectOf(brandMappingRaw());
}

QString ProjectSettings::exportTimestamp() const
{
    return m_hasExportTime ? get(QStringLiteral("export_timestamp")).toString() : QString();
}

int ProjectSettings::dddUploadCompatVersion() const
{
    return m_hasCompatVersion ? get(QStringLiteral("ddd_upload_compat_version")).toInt() : -1;
}

QByteArray ProjectSettings::dddSignature() const
{
    return get(QStringLiteral("ddd_signature")).toByteArray();
}

QByteArray ProjectSettings::dddSignaturesExtRaw() const
{
    return m_hasSignaturesExt ? get(QStringLiteral("ddd_signatures_ext")).toByteArray()
                              : QByteArray();
}

QJsonObject ProjectSettings::dddSignaturesExt() const
{
    return jsonObjectOf(dddSignaturesExtRaw());
}

bool ProjectSettings::setModelId(unsigned int modelId)
{
    return set(QStringLiteral("model_id"), QVariant(static_cast<int>(modelId)));
}

bool ProjectSettings::setVendorId(unsigned int vendorId)
{
    return set(QStringLiteral("vendor_id"), QVariant(static_cast<int>(vendorId)));
}

bool ProjectSettings::setDeviceConfiguration(const QJsonObject &configuration)
{
    return set(QStringLiteral("device_configuration"),
               QVariant(QJsonDocument(configuration).toJson(QJsonDocument::Indented)));
}

DemoDeviceSingletonTable::DemoDeviceSingletonTable(const QSqlDatabase &db, QObject *parent)
    : Lzk::SqlSingeltonTable(db, QStringLiteral("demo_devices"), parent)
{}

QString DemoDeviceSingletonTable::name() const
{
    return get(QStringLiteral("name")).toString();
}

bool DemoDeviceSingletonTable::hasAnalog2() const
{
    return get(QStringLiteral("has_analog2")).toBool();
}

bool DemoDeviceSingletonTable::hasAes() const
{
    return get(QStringLiteral("has_aes")).toBool();
}

bool DemoDeviceSingletonTable::hasDante() const
{
    return get(QStringLiteral("has_dante")).toBool();
}

bool DemoDeviceSingletonTable::setAll(const QString &name,
                                      bool hasAnalog2,
                                      bool hasAes,
                                      bool hasDante)
{
    return setBatch({{QStringLiteral("name"), name},
                     {QStringLiteral("has_analog2"), hasAnalog2},
                     {QStringLiteral("has_aes"), hasAes},
                     {QStringLiteral("has_dante"), hasDante}});
}

QString fullModelIdOf(const ProjectSettings *settings)
{
    Lzk::DeviceSpecMini spec;
    if (settings && settings->hasModelColumns()) {
        // Compared as unsigned, so negative stored values become 255 too.
        const auto vendor = static_cast<unsigned int>(settings->vendorId());
        spec = Lzk::DeviceSpecMini(Lzk::VendorId{static_cast<quint8>(std::min(vendor, 255u))},
                                   settings->deviceTypeId(),
                                   {settings->modelId()});
    }
    return spec.fullModelId();
}

Lzk::ExtendedBridgingMode extendedBridgingMode(const ProjectSettings *settings)
{
    Lzk::ExtendedBridgingMode result;
    if (!settings) {
        result.mode = 5;
        return result;
    }
    const QJsonObject configuration = settings->deviceConfiguration();
    result.mode = configuration.value(QStringLiteral("bridging_mode")).toInt(0);
    const QJsonArray routing = configuration.value(QStringLiteral("routing")).toArray();
    for (const QJsonValue &entry : routing) {
        const QJsonObject object = entry.toObject();
        Lzk::HwOutRoute route;
        route.source = object.value(QStringLiteral("source")).toInt(0);
        route.phaseInvert = object.value(QStringLiteral("phase_invert")).toBool(false);
        result.customRouting.append(route);
    }
    return result;
}

QList<Lzk::UserInputType> availableUserInputTypes(const DemoDeviceSingletonTable *demo)
{
    QList<Lzk::UserInputType> types{Lzk::UserInputType::Analog};
    if (demo && demo->hasAes())
        types.append(Lzk::UserInputType::Aes);
    if (demo && demo->hasDante())
        types.append(Lzk::UserInputType::Dante);
    return types;
}

} // namespace Lzl
