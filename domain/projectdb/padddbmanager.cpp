#include "padddbmanager.h"

#include "atomicdbcopy.h"
#include "binarypresetlistsqlmodel.h"
#include "dbhelpers.h"
#include "paddpresetlistsqlmodel.h"
#include "paddprojectsettings.h"
#include "projectdblogging.h"

#include <base/core/exception.h>
#include <domain/firmware/keysettings.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace Lzl {

namespace {

int s_temporaryCounter = 0;
int s_readonlyCounter = 0;
const QString ExportConnection = QStringLiteral("padd_export");

bool createTables(QSqlQuery &query)
{
    const bool presets = query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS presets (\n\tid INTEGER PRIMARY KEY,\n\tname TEXT NOT NULL,\n\t"
        "xml TEXT NOT NULL,\n\tpos INTEGER,\n\tpicture_data BLOB,\n\tpicture_format TEXT\n);"));
    const bool settings = query.exec(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS project_settings (\n\tid INTEGER PRIMARY KEY,\n\t"
            "file_version INTEGER NOT NULL,\n\tlib_id TEXT NOT NULL DEFAULT '',\n\t"
            "lib_name TEXT NOT NULL DEFAULT '',\n\tbrand_mapping TEXT NOT NULL DEFAULT '',\n\t"
            "vendor_id INTEGER NOT NULL DEFAULT %1,\n\trevision INTEGER NOT NULL DEFAULT 0\n);")
            .arg(255));
    return presets && settings;
}

} // namespace

PresetContextPadd::PresetContextPadd(const PaddDbManager *manager)
    : m_manager(manager)
{}

Lzk::DeviceSpecMini PresetContextPadd::deviceSpecMini() const
{
    const PaddProjectSettings *settings = m_manager->paddProjectSettings();
    return Lzk::DeviceSpecMini(settings ? settings->vendorId() : Lzk::VendorId(255),
                               Lzk::DeviceTypeId(177));
}

PaddDbManager::PaddDbManager(const QString &connectionName,
                             const Lzk::DeviceConfigRepo *repo,
                             bool withContext)
    : m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
    , m_repo(repo)
{
    if (withContext)
        m_context = std::make_shared<PresetContextPadd>(this);
}

PaddDbManager::~PaddDbManager()
{
    delete m_presets;
    delete m_settings;
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString PaddDbManager::statusAsText(int state)
{
    QString text;
    switch (state) {
    case Okay:
        return tr("Okay");
    case NotReadable:
        return tr("Not readable");
    case InvalidPresets:
        text = tr("%1 contains invalid presets");
        break;
    case NotOpen:
        return tr("File cannot be opened");
    case TooNew:
        text = tr("%1 for newer application version");
        break;
    case SignatureInvalid:
        text = tr("%1 file signature cannot be verified");
        break;
    default:
        return {};
    }
    return text.arg(QStringLiteral("PADD"));
}

void PaddDbManager::openTmpDb()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    if (!m_tempDir->isValid())
        qFatal("Failed to create temporary dir");
    m_db.setDatabaseName(m_tempDir->filePath(QStringLiteral("tmp_padd_db")));
    if (!m_db.open())
        qFatal("Couldn't open temporary PADD DB.");
    applyConnectionPragmas(m_db, true, false);
    qCDebug(lcProjectDb).noquote()
        << "Tmp PADD DB opened:" << m_db.lastError().text() << m_db.databaseName();
}

void PaddDbManager::createSchemaIfNecessary()
{
    QSqlQuery query(m_db);
    createTables(query);
    if (!isTableEmpty(query, QStringLiteral("project_settings")))
        return;
    query.prepare(QStringLiteral("INSERT INTO project_settings VALUES (1, ?, '', '', '', ?, 0);"));
    query.addBindValue(FileVersion);
    query.addBindValue(255);
    if (!query.exec())
        qCCritical(lcProjectDb).noquote()
            << "Failed inserting project settings:" << m_db.lastError().text();
}

void PaddDbManager::buildModelObjects()
{
    m_settings = new PaddProjectSettings(m_db, this);
    m_presets
        = new PaddPresetListSqlModel(QStringLiteral("presets"), m_repo, m_context, this, m_db);
}

void PaddDbManager::openReadonlyDb(const QString &fileName)
{
    m_db.setDatabaseName(fileName);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!m_db.open())
        qCDebug(lcProjectDb).noquote()
            << "Failed to open PADD database:" << m_db.lastError().text();
}

std::unique_ptr<PaddDbManager>
PaddDbManager::makeTemporaryPaddManager(const Lzk::DeviceConfigRepo *repo)
{
    std::unique_ptr<PaddDbManager> manager(
        new PaddDbManager(QStringLiteral("tmp_padd_%1").arg(s_temporaryCounter++), repo, true));
    manager->openTmpDb();
    manager->m_buildState = 1;
    manager->createSchemaIfNecessary();
    manager->buildModelObjects();
    manager->m_buildState = 2;
    return manager;
}

std::unique_ptr<PaddDbManager>
PaddDbManager::makeReadonlyPaddManager(const Lzk::DeviceConfigRepo *repo, const QString &fileName)
{
    std::unique_ptr<PaddDbManager> manager(new PaddDbManager(
        QStringLiteral("readonly_padd_%1").arg(s_readonlyCounter++), repo, false));
    manager->openReadonlyDb(fileName);
    manager->m_buildState = 1;
    try {
        const FileState state = verifyPaddDatabase(manager->m_db);
        if (state == Okay) {
            manager->buildModelObjects();
            manager->m_presets->select();
            manager->m_settings->preload();
            manager->m_buildState = 2;
        } else if (state == TooNew) {
            manager->m_settings = new PaddProjectSettings(manager->m_db, manager.get());
            manager->m_settings->preload();
            manager->m_buildState = 2;
        }
    } catch (const Lzk::Exception &e) {
        qCDebug(lcProjectDb).noquote() << "Failed to make readonly db:" << e.message();
    }
    return manager;
}

PaddDbManager::FileState PaddDbManager::verifyPaddDatabase(const QSqlDatabase &db)
{
    QSet<QString> missing{QStringLiteral("presets"), QStringLiteral("project_settings")};
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        while (query.next())
            missing.remove(query.value(0).toString());
    }
    if (!missing.isEmpty()) {
        qCDebug(lcProjectDb).noquote() << "Missing tables:" << missing;
        return NotReadable;
    }
    if (!query.exec(QStringLiteral("SELECT file_version FROM project_settings;")) || !query.next())
        return NotReadable;
    const int version = query.value(0).toInt();
    if (version < 0) {
        qCDebug(lcProjectDb).noquote() << "Unknown file version" << version;
        return NotReadable;
    }
    if (version > FileVersion) {
        qCDebug(lcProjectDb).noquote() << "Unsupported file version" << version;
        return TooNew;
    }
    return Okay;
}

PaddDbManager::FileState PaddDbManager::fileState() const
{
    if (!m_db.isOpen())
        return NotOpen;
    if (m_buildState != 2)
        return NotReadable;
    const FileState state = verifyPaddDatabase(m_db);
    if (state != Okay)
        return state;
    if (!verifySignature())
        return SignatureInvalid;
    // A row whose XML does not parse has no cached preset.
    for (int row = 0; row < m_presets->rowCount(); ++row) {
        if (!m_presets->presetRef(row))
            return InvalidPresets;
    }
    return Okay;
}

PaddDbManager::PaddVerifyResult PaddDbManager::verifyFile(const Lzk::DeviceConfigRepo *repo,
                                                          const QString &fileName)
{
    const std::unique_ptr<PaddDbManager> manager = makeReadonlyPaddManager(repo, fileName);
    PaddVerifyResult result;
    if (!manager->m_db.isOpen())
        return result;
    if (manager->m_buildState != 2 || verifyPaddDatabase(manager->m_db) == NotReadable) {
        result.state = NotReadable;
        return result;
    }
    result.state = manager->fileState();
    result.vendorId = manager->m_settings->vendorId();
    result.libId = manager->m_settings->get(QStringLiteral("lib_id")).toString();
    result.libName = manager->m_settings->get(QStringLiteral("lib_name")).toString();
    result.fileVersion = manager->getFileVersion();
    result.presetCount = manager->m_presets ? manager->m_presets->rowCount() : 0;
    return result;
}

PresetListSqlModel *PaddDbManager::presetListModel() const
{
    return m_presets;
}

std::unique_ptr<BinaryPresetListSqlModel> PaddDbManager::buildBinaryPresetModel() const
{
    return nullptr;
}

int PaddDbManager::getFileVersion() const
{
    return m_settings ? m_settings->get(QStringLiteral("file_version")).toInt() : -1;
}

void PaddDbManager::reloadModels()
{
    if (m_presets)
        m_presets->select();
    if (m_settings)
        m_settings->preload();
}

bool PaddDbManager::verifySignature() const
{
    if (!m_settings)
        return false;
    const QByteArray stored = m_settings->get(QStringLiteral("padd_signature")).toByteArray();
    return !stored.isEmpty() && stored == computePaddSignature();
}

QByteArray PaddDbManager::computePaddSignature() const
{
    QCryptographicHash hash(QCryptographicHash::Sha224);
    if (m_settings) {
        // One pass, so a "%4" inside the name is hashed as written.
        const QString header
            = QStringLiteral("%1/%2/%3/%4/%5")
                  .arg(m_settings->get(QStringLiteral("lib_id")).toString(),
                       m_settings->get(QStringLiteral("lib_name")).toString(),
                       QString::fromUtf8(
                           m_settings->get(QStringLiteral("brand_mapping")).toByteArray()),
                       QString::number(Lzk::toInt(m_settings->vendorId())),
                       QString::number(m_settings->get(QStringLiteral("revision")).toInt()));
        hash.addData(header.toUtf8());
    }
    for (int row = 0; m_presets && row < m_presets->rowCount(); ++row) {
        hash.addData(m_presets->xmlPreset(row));
        const QVariant pos = m_presets->data(m_presets->index(row, 3));
        hash.addData(QStringLiteral("%1/%2")
                         .arg(m_presets->data(m_presets->index(row, 1)).toString(),
                              QString::number(pos.isNull() ? 0 : pos.toInt()))
                         .toUtf8());
        const QByteArray picture = m_presets->data(m_presets->index(row, 4)).toByteArray();
        if (!picture.isEmpty()) {
            hash.addData(picture);
            hash.addData(m_presets->data(m_presets->index(row, 5)).toString().toUtf8());
        }
    }
    hash.addData(QByteArray(PaddSignatureSalt));
    return hash.result();
}

int PaddDbManager::exportPadd(const QString &target)
{
    if (!m_settings || !m_presets || QByteArray(PaddSignatureSalt).isEmpty())
        return ExportFailed;
    const QString work = uniquePathname(target, QStringLiteral("~"), QStringLiteral("~%1"));
    bool filled = false;
    {
        if (QSqlDatabase::contains(ExportConnection))
            QSqlDatabase::removeDatabase(ExportConnection);
        QSqlDatabase out = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ExportConnection);
        out.setDatabaseName(work);
        if (out.open())
            filled = fillExport(out);
        else
            qCWarning(lcProjectDb).noquote() << "Failed to open db" << work;
        out.close();
    }
    QSqlDatabase::removeDatabase(ExportConnection);
    if (!filled) {
        QFile::remove(work);
        return ExportFailed;
    }
    return commitCopyOver(work, target) ? Exported : ExportFailed;
}

bool PaddDbManager::fillExport(const QSqlDatabase &out)
{
    QSqlQuery query(out);
    if (!query.exec(QStringLiteral("PRAGMA synchronous=OFF;"))
        || !query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY;"))) {
        qCWarning(lcProjectDb).noquote() << "Failed setting pragmas:" << query.lastError().text();
        return false;
    }
    if (!createTables(query)
        || !query.exec(
            QStringLiteral("ALTER TABLE project_settings ADD COLUMN padd_signature BLOB;"))) {
        qCWarning(lcProjectDb).noquote() << "Failed creating tables:" << query.lastError().text();
        return false;
    }
    if (!attachExportSource(query, m_db.databaseName()))
        return false;
    QSqlDatabase writable = out;
    const bool started = writable.transaction();
    const bool copied
        = query.exec(QStringLiteral("INSERT INTO presets SELECT * FROM src.presets;"));
    const bool prepared = query.prepare(
        QStringLiteral("INSERT INTO project_settings(id, file_version, lib_id, lib_name, "
                       "brand_mapping, vendor_id, revision, padd_signature) VALUES(1, ?, ?, ?, "
                       "?, ?, ?, ?);"));
    query.addBindValue(FileVersion);
    query.addBindValue(m_settings->get(QStringLiteral("lib_id")).toString());
    query.addBindValue(m_settings->get(QStringLiteral("lib_name")).toString());
    query.addBindValue(m_settings->get(QStringLiteral("brand_mapping")).toByteArray());
    query.addBindValue(Lzk::toInt(m_settings->vendorId()));
    query.addBindValue(m_settings->get(QStringLiteral("revision")).toInt());
    query.addBindValue(computePaddSignature());
    const bool inserted = prepared && query.exec();
    return finishExportTransaction(writable, query, started && copied && inserted);
}

} // namespace Lzl
