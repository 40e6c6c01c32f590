#pragma once

#include <base/device/deviceenums.h>
#include <base/device/deviceids.h>
#include <base/hardware/amplifiercharacteristic.h>
#include <base/sql/sqlsingeltontable.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace Lzl {

// The settings row of a project, project file or device-definition file. Files of older
// versions lack columns; which ones exist is found once at construction and a missing
// column answers a fixed value without a statement.
class ProjectSettings final : public Lzk::SqlSingeltonTable
{
    Q_OBJECT
public:
    explicit ProjectSettings(const QSqlDatabase &db, QObject *parent = nullptr);

    Lzk::DeviceTypeId deviceTypeId() const;
    int vendorId() const;
    quint16 modelId() const;
    QString modelName() const;
    int revision() const;
    bool isStandalone() const;
    int requiredHwFeatures() const;
    bool isFullUserSelectionMode() const;
    QJsonObject deviceConfiguration() const;
    QByteArray brandMappingRaw() const;
    QJsonObject brandMapping() const;
    QString exportTimestamp() const;
    int dddUploadCompatVersion() const;
    QByteArray dddSignature() const;
    QByteArray dddSignaturesExtRaw() const;
    QJsonObject dddSignaturesExt() const;

    bool hasModelColumns() const { return m_hasModelColumns; }

    bool setModelId(unsigned int modelId);
    bool setVendorId(unsigned int vendorId);
    bool setDeviceConfiguration(const QJsonObject &configuration);

private:
    void checkFeatures();

    bool m_hasDeviceConfiguration = false;
    bool m_hasModelColumns = false;
    bool m_hasLibraryMetadata = false;
    bool m_hasHwFeatures = false;
    bool m_hasSelectionMode = false;
    bool m_hasBrandMapping = false;
    bool m_hasExportTime = false;
    bool m_hasCompatVersion = false;
    bool m_hasSignaturesExt = false;
};

// The row of the simulated demo device built from a project.
class DemoDeviceSingletonTable final : public Lzk::SqlSingeltonTable
{
    Q_OBJECT
public:
    explicit DemoDeviceSingletonTable(const QSqlDatabase &db, QObject *parent = nullptr);

    QString name() const;
    bool hasAnalog2() const;
    bool hasAes() const;
    bool hasDante() const;

    bool setAll(const QString &name, bool hasAnalog2, bool hasAes, bool hasDante);
};

// "0x%1:%2:%3" of the project; the undefined spec without settings or model columns.
QString fullModelIdOf(const ProjectSettings *settings);
// Mode 5 with no routing without settings; mode 0 for an empty configuration.
Lzk::ExtendedBridgingMode extendedBridgingMode(const ProjectSettings *settings);
QList<Lzk::UserInputType> availableUserInputTypes(const DemoDeviceSingletonTable *demo);

} // namespace Lzl
