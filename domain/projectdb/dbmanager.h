#pragma once

#include "abstractpresetdb.h"
#include "projectschema.h"

#include <base/device/devicespecmini.h>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace Lzk {
class AmplifierCharacteristic;
class DeviceConfigRepo;
class PresetDescription;
} // namespace Lzk

namespace Lzl {

class BinaryPresetListSqlModel;
class DefaultFlatMeasurementListModel;
class MeasurementListModel;
class PresetContextDbMan;
class ZprpPresetListSqlModel;

// How exported presets are stored: as they are, or under a content-hash label with encrypted
// XML. Every value other than 0 acts like PresetContentHash.
enum ExportHashStrategy { NoPresetHash = 0, PresetContentHash = 1 };

// Brand id text -> brand text; read only when a definition file is exported.
using BrandMap = QHash<QString, QString>;

// One SQLite connection holding a developer project, and the tables and models over it.
// Three kinds: the working project, read-only managers on files, temporary managers.
class DbManager final : public QObject, public AbstractDddPresetDb
{
    Q_OBJECT
public:
    using FileState = ProjectSchema::FileState;

    struct VerifyResult
    {
        FileState state = ProjectSchema::NotOpen;
        quint8 vendorId = 255;
        int deviceTypeId = 0;
        quint16 modelId = 0xFFFF;
        int fileVersion = -2;
        QString modelText;
        int presetCount = 0;

        Lzk::DeviceSpecMini toDeviceSpecMini() const;
    };

    // One exported preset as the signature sees it.
    struct XmlPresetSignatureData
    {
        QByteArray xml; // plain XML as exported
        QString name;
        int pos = 0;
    };

    // Results of exportDdd.
    enum ExportResult { Exported = 0, OldTargetNotReplaced = 1, ExportFailed = 2 };

    ~DbManager() override;

    // The working and temporary databases are required: failing to open them is fatal.
    static std::unique_ptr<DbManager> makeProjectDbManager(const Lzk::DeviceConfigRepo *repo,
                                                           const BrandMap *brandMap);
    // Never null; a file that cannot be opened or classified gives a manager without models.
    static std::unique_ptr<DbManager> makeReadonlyDbManager(const Lzk::DeviceConfigRepo *repo,
                                                            const QString &fileName);
    static std::unique_ptr<DbManager> makeTemporaryDbManager(const Lzk::DeviceConfigRepo *repo,
                                                             const BrandMap *brandMap);
    // The working project; a file that does not open cleanly is renamed to
    // "project.rescue-<date-time>" and replaced by a fresh one. Nothing is deleted.
    static std::unique_ptr<DbManager> openWorkingProjectOrRescue(const Lzk::DeviceConfigRepo *repo,
                                                                 const BrandMap *brandMap);
    static VerifyResult verifyFile(const Lzk::DeviceConfigRepo *repo, const QString &fileName);
    static QString standardProjectFnam();
    static QString statusAsText(int state);

    PresetListSqlModel *presetListModel() const override;
    bool hasBinaryPresets() const override;
    std::unique_ptr<BinaryPresetListSqlModel> buildBinaryPresetModel() const override;
    DemoDeviceSingletonTable *demoDeviceTable() const override { return m_demo; }
    ProjectSettings *projectSettings() const override { return m_settings; }

    ZprpPresetListSqlModel *zprpPresetListModel() const { return m_presets; }
    DefaultFlatMeasurementListModel *measurementModel() const { return m_measurements; }
    MeasurementListModel *extraMeasurementModel() const { return m_extraMeasurements; }
    const Lzk::AmplifierCharacteristic &ampCharacteristic() const { return *m_ampCharacteristic; }
    std::shared_ptr<PresetContextDbMan> presetContext() const { return m_context; }
    const QSqlDatabase &database() const { return m_db; }
    QString connectionName() const { return m_db.connectionName(); }
    const BrandMap *brandMap() const { return m_brandMap; }

    FileState fileState() const;
    int getFileVersion() const;
    void reloadModels();

    const Lzk::PresetDescription *defaultPresetDescription() const;
    const Lzk::PresetDescription *zudPresetDescription() const;
    void setDeviceTypeId(Lzk::DeviceTypeId type);
    void setDeviceConfiguration(const QJsonObject &configuration);
    void updateAmpCharacteristic();
    QString fnam() const;

    // Saves a compacted copy; the target is replaced whole or not at all.
    bool writeProject(const QString &fileName);
    // One transaction: either the whole file is in the working database or nothing changed.
    // Callers reload the models afterwards.
    bool readProject(const QString &fileName);
    void clearDb();

    // A device-definition file of the exported presets, sealed with a content signature. The
    // target is replaced whole or not at all; a failed export leaves no file behind.
    int exportDdd(const QString &target,
                  bool withBinary,
                  bool withPresets,
                  ExportHashStrategy strategy);
    QByteArray computeDddCoreSignature(const BinaryPresetListSqlModel *binaryModel,
                                       bool withPresets,
                                       int fileVersion,
                                       const QByteArray &brandMapping,
                                       const QString &timestamp,
                                       int uploadCompatVersion,
                                       const QByteArray &extension,
                                       const QList<XmlPresetSignatureData> &presets) const;
    bool verifyDddSignature() const;

    std::optional<int> exportFileVersion;
    std::optional<int> exportUploadCompatVersion;

private:
    DbManager(const QString &connectionName,
              const Lzk::DeviceConfigRepo *repo,
              const BrandMap *brandMap);

    void openWorkingProject();
    void openReadonly(const QString &fileName);
    void openTemporary();
    void buildModelObjects();
    void finishWritable();
    bool readProjectInternal();
    bool fillDddExport(const QSqlDatabase &out,
                       bool withBinary,
                       bool withPresets,
                       ExportHashStrategy strategy);
    FileState refinedState(FileState state) const;

    QSqlDatabase m_db;
    const Lzk::DeviceConfigRepo *m_repo;
    const BrandMap *m_brandMap;
    DemoDeviceSingletonTable *m_demo = nullptr;
    ProjectSettings *m_settings = nullptr;
    ZprpPresetListSqlModel *m_presets = nullptr;
    DefaultFlatMeasurementListModel *m_measurements = nullptr;
    MeasurementListModel *m_extraMeasurements = nullptr;
    std::unique_ptr<Lzk::AmplifierCharacteristic> m_ampCharacteristic;
    std::shared_ptr<PresetContextDbMan> m_context;
    std::unique_ptr<QTemporaryDir> m_tempDir;
};

namespace DbManHelper {
bool isOkayForBinaryUpload(int state, bool hasBinaryPresets);
} // namespace DbManHelper

} // namespace Lzl
