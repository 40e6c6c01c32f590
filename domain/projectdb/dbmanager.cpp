#include "dbmanager.h"

#include "dbhelpers.h"
#include "flatmeasurementmodels.h"
#include "presetcontextdbman.h"
#include "projectdblogging.h"
#include "projectsettings.h"
#include "zprppresetlistsqlmodel.h"

#include <base/core/exception.h>
#include <base/files/fileutils.h>
#include <base/hardware/amplifiercharacteristic.h>
#include <domain/capabilities/deviceconfighelper.h>

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>

namespace Lzl {

namespace {

int s_readonlyCounter = 0;
int s_temporaryCounter = 0;

} // namespace

Lzk::DeviceSpecMini DbManager::VerifyResult::toDeviceSpecMini() const
{
    return Lzk::DeviceSpecMini(Lzk::VendorId(vendorId), Lzk::DeviceTypeId(deviceTypeId), {modelId});
}

DbManager::DbManager(const QString &connectionName,
                     const Lzk::DeviceConfigRepo *repo,
                     const BrandMap *brandMap)
    : m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
    , m_repo(repo)
    , m_brandMap(brandMap)
    , m_ampCharacteristic(std::make_unique<Lzk::AmplifierCharacteristic>(
          Lzk::DeviceTypeId(128), Lzk::ExtendedBridgingMode{}))
    , m_context(std::make_shared<PresetContextDbMan>(this))
{}

DbManager::~DbManager()
{
    // Every model holds a copy of the connection; they must go before it can be removed.
    delete m_presets;
    delete m_measurements;
    delete m_extraMeasurements;
    delete m_settings;
    delete m_demo;
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString DbManager::standardProjectFnam()
{
    return Lzk::appDataDir().absoluteFilePath(QStringLiteral("project"));
}

QString DbManager::statusAsText(int state)
{
    if (state < 0 || state > ProjectSchema::NewerButUploadable)
        return {};
    return ProjectSchema::statusAsText(FileState(state));
}

void DbManager::openWorkingProject()
{
    m_db.setDatabaseName(standardProjectFnam());
    if (!m_db.open())
        qFatal("Couldn't open application DB.");
    applyConnectionPragmas(m_db, false, false);
    qCDebug(lcProjectDb).noquote()
        << "DB opened:" << m_db.lastError().text() << m_db.databaseName();
}

void DbManager::openReadonly(const QString &fileName)
{
    m_db.setDatabaseName(fileName);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // A failed open shows as NotOpen.
    m_db.open();
}

void DbManager::openTemporary()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    if (!m_tempDir->isValid())
        qFatal("Failed to create temporary dir");
    m_db.setDatabaseName(m_tempDir->filePath(QStringLiteral("tmp_db")));
    if (!m_db.open())
        qFatal("Couldn't open temporary DB.");
    applyConnectionPragmas(m_db, true, false);
    qCDebug(lcProjectDb).noquote()
        << "Tmp DB opened:" << m_db.lastError().text() << m_db.databaseName();
}

void DbManager::buildModelObjects()
{
    m_settings = new ProjectSettings(m_db, this);
    m_demo = new DemoDeviceSingletonTable(m_db, this);
    m_presets
        = new ZprpPresetListSqlModel(QStringLiteral("presets"), m_repo, m_context, this, m_db);
    m_presets->setEditStrategy(QSqlTableModel::OnFieldChange);
    m_measurements
        = new DefaultFlatMeasurementListModel(QStringLiteral("measurements"), m_db, this);
    m_extraMeasurements
        = new MeasurementListModel(QStringLiteral("extra_measurements"), m_db, this);
    m_context->init();
}

void DbManager::reloadModels()
{
    if (m_measurements)
        m_measurements->reload();
    updateAmpCharacteristic();
    if (m_extraMeasurements)
        m_extraMeasurements->reload();
    if (m_presets)
        m_presets->select();
    if (m_demo)
        m_demo->dropCache();
}

void DbManager::finishWritable()
{
    ProjectSchema::createSchemaIfNecessary(m_db);
    buildModelObjects();
    ProjectSchema::performSchemaUpdateIfNecessary(m_db, m_settings, m_presets);
    reloadModels();
}

std::unique_ptr<DbManager> DbManager::makeProjectDbManager(const Lzk::DeviceConfigRepo *repo,
                                                           const BrandMap *brandMap)
{
    std::unique_ptr<DbManager> manager(
        new DbManager(QStringLiteral("working_project"), repo, brandMap));
    manager->openWorkingProject();
    manager->finishWritable();
    return manager;
}

std::unique_ptr<DbManager> DbManager::makeTemporaryDbManager(const Lzk::DeviceConfigRepo *repo,
                                                             const BrandMap *brandMap)
{
    std::unique_ptr<DbManager> manager(
        new DbManager(QStringLiteral("tmp_db_%1").arg(s_temporaryCounter++), repo, brandMap));
    manager->openTemporary();
    manager->finishWritable();
    return manager;
}

std::unique_ptr<DbManager> DbManager::makeReadonlyDbManager(const Lzk::DeviceConfigRepo *repo,
                                                            const QString &fileName)
{
    std::unique_ptr<DbManager> manager(
        new DbManager(QStringLiteral("readonly_db_%1").arg(s_readonlyCounter++), repo, nullptr));
    manager->openReadonly(fileName);
    const FileState state = ProjectSchema::verifyApplicationDatabase(manager->m_db);
    if (state == ProjectSchema::Okay || state == ProjectSchema::Demo) {
        manager->buildModelObjects();
        manager->reloadModels();
    } else if (state == ProjectSchema::TooNew || state == ProjectSchema::NewerButUploadable) {
        // Version and model data stay readable.
        manager->m_settings = new ProjectSettings(manager->m_db, manager.get());
    }
    return manager;
}

std::unique_ptr<DbManager> DbManager::openWorkingProjectOrRescue(const Lzk::DeviceConfigRepo *repo,
                                                                 const BrandMap *brandMap)
{
    QString problem;
    try {
        std::unique_ptr<DbManager> manager = makeProjectDbManager(repo, brandMap);
        const FileState state = manager->fileState();
        if (state == ProjectSchema::Okay)
            return manager;
        problem = statusAsText(state);
    } catch (const Lzk::Exception &e) {
        problem = e.message();
    }
    // The connection of the failed manager is gone, so the file can be moved.
    const QString fileName = standardProjectFnam();
    const QString rescueName
        = fileName + QStringLiteral(".rescue-")
          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(fileName, rescueName))
        qFatal("Couldn't move the unreadable project away.");
    qCWarning(lcProjectDb).noquote()
        << "Working project not usable (" << problem << "); moved to" << rescueName;
    return makeProjectDbManager(repo, brandMap);
}

PresetListSqlModel *DbManager::presetListModel() const
{
    return m_presets;
}

bool DbManager::hasBinaryPresets() const
{
    return m_db.tables().contains(QStringLiteral("binary_presets"), Qt::CaseSensitive);
}

DbManager::FileState DbManager::refinedState(FileState state) const
{
    if (state != ProjectSchema::Okay)
        return state;
    const bool curvesValid = (!m_measurements || m_measurements->areAllCurvesValid())
                             && (!m_extraMeasurements || m_extraMeasurements->areAllCurvesValid());
    if (!curvesValid)
        return ProjectSchema::InvalidMeasurements;
    if (m_presets && !m_presets->allPresetsReadable())
        return ProjectSchema::InvalidPresets;
    return ProjectSchema::Okay;
}

DbManager::FileState DbManager::fileState() const
{
    return refinedState(ProjectSchema::verifyApplicationDatabase(m_db));
}

int DbManager::getFileVersion() const
{
    return ProjectSchema::getFileVersion(m_settings);
}

DbManager::VerifyResult DbManager::verifyFile(const Lzk::DeviceConfigRepo *repo,
                                              const QString &fileName)
{
    const std::unique_ptr<DbManager> manager = makeReadonlyDbManager(repo, fileName);
    VerifyResult result;
    if (const ProjectSettings *settings = manager->m_settings) {
        const int vendor = settings->vendorId();
        result.vendorId = settings->hasModelColumns() && vendor >= 0 && vendor <= 255
                              ? quint8(vendor)
                              : quint8(255);
        result.deviceTypeId = Lzk::toInt(settings->deviceTypeId());
        result.modelId = settings->hasModelColumns() ? settings->modelId() : quint16(0xFFFF);
    }
    result.modelText = modelNameOrTypeName(manager->m_settings, true);
    result.presetCount = manager->m_presets ? manager->m_presets->rowCount() : 0;
    result.state = manager->fileState();
    result.fileVersion = manager->getFileVersion();
    return result;
}

const Lzk::PresetDescription *DbManager::defaultPresetDescription() const
{
    const Lzk::DeviceTypeId type = m_settings ? m_settings->deviceTypeId() : Lzk::DeviceTypeId(0);
    return DeviceConfigHelper::developerDescriptionByDeviceId(*m_repo, type);
}

const Lzk::PresetDescription *DbManager::zudPresetDescription() const
{
    const Lzk::DeviceTypeId type = m_settings ? m_settings->deviceTypeId() : Lzk::DeviceTypeId(0);
    return DeviceConfigHelper::zudDescriptionByDeviceId(*m_repo, type);
}

void DbManager::setDeviceTypeId(Lzk::DeviceTypeId type)
{
    if (m_settings)
        m_settings->set(QStringLiteral("device_type_id"), Lzk::toInt(type));
    updateAmpCharacteristic();
}

void DbManager::setDeviceConfiguration(const QJsonObject &configuration)
{
    if (m_settings)
        m_settings->setDeviceConfiguration(configuration);
    updateAmpCharacteristic();
}

void DbManager::updateAmpCharacteristic()
{
    const Lzk::DeviceTypeId type = m_settings ? m_settings->deviceTypeId() : Lzk::DeviceTypeId(0);
    m_ampCharacteristic->setModuleType(type, extendedBridgingMode(m_settings));
    m_context->notifyAmpCharacteristicChanged();
}

QString DbManager::fnam() const
{
    return m_db.databaseName();
}

namespace DbManHelper {

bool isOkayForBinaryUpload(int state, bool hasBinaryPresets)
{
    switch (state) {
    case ProjectSchema::Okay:
        return true;
    case ProjectSchema::Demo:
    case ProjectSchema::NotReadable:
    case ProjectSchema::NotOpen:
    case ProjectSchema::TooNew:
        return false;
    case ProjectSchema::InvalidPresets:
    case ProjectSchema::InvalidMeasurements:
    case ProjectSchema::NewerButUploadable:
        return hasBinaryPresets;
    default:
        return true;
    }
}

} // namespace DbManHelper

} // namespace Lzl
