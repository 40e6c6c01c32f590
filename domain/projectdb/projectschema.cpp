#include "projectschema.h"

#include "dbhelpers.h"
#include "projectdblogging.h"
#include "projectsettings.h"
#include "zprppresetlistsqlmodel.h"

#include <base/sql/sqlsingeltontable.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace Lzl {

namespace {

constexpr double DefaultMeasurementVoltage = 2.83;
constexpr int DefaultVendorId = 255;
const QString DefaultModelName = QStringLiteral(""); // empty, not null: bound as text

bool execSteps(const QSqlDatabase &db, const QStringList &statements)
{
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (query.exec(statement))
            continue;
        // Re-running a step on a file that already has the column is harmless.
        if (query.lastError().text().contains(QLatin1String("duplicate column name")))
            continue;
        qCWarning(lcProjectDb).noquote()
            << "Schema step failed:" << statement << "->" << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString ProjectSchema::statusAsText(FileState state)
{
    switch (state) {
    case Okay:
        return QStringLiteral("Okay");
    case Demo:
        return QStringLiteral("Project from very old / demo version");
    case NotReadable:
        return QStringLiteral("Not readable");
    case InvalidPresets:
        return QStringLiteral("Project contains invalid presets");
    case NotOpen:
        return QStringLiteral("Project cannot be opened");
    case TooNew:
    case NewerButUploadable:
        return QStringLiteral("Project from newer application version");
    case InvalidMeasurements:
        return QStringLiteral("Project contains invalid measurements");
    }
    return {};
}

QString ProjectSchema::defaultMeasurementVoltageText()
{
    return QString::number(DefaultMeasurementVoltage, 'g', 6);
}

bool ProjectSchema::createTables(QSqlQuery &query)
{
    const QString voltage = defaultMeasurementVoltageText();
    const QString measurements
        = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n\tid INTEGER PRIMARY KEY,\n\tname TEXT "
                         "NOT NULL,\n\tspk BLOB NOT NULL,\n\toffset_ms REAL NOT NULL,\n\t"
                         "measurement_voltage REAL NOT NULL DEFAULT %2,\n\t"
                         "measurement_mic_distance REAL,\n\tmetadata TEXT);");
    const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS presets (\n\tid INTEGER PRIMARY KEY,\n\tname "
                       "TEXT NOT NULL,\n\txml TEXT NOT NULL,\n\tpos INTEGER,\n\tis_exported "
                       "INTEGER NOT NULL DEFAULT 1);"),
        measurements.arg(QStringLiteral("measurements"), voltage),
        measurements.arg(QStringLiteral("extra_measurements"), voltage),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS project_settings (\n\tid INTEGER PRIMARY KEY,\n\t"
            "file_version INTEGER NOT NULL,\n\tdevice_type_id INTEGER NOT NULL,\n\t"
            "spl_range_lo REAL NOT NULL,\n\tspl_range_hi REAL NOT NULL,\n\t"
            "group_delay_range_lo REAL NOT NULL,\n\tgroup_delay_range_hi REAL NOT NULL,\n\t"
            "device_configuration TEXT,\n\tmodel_id INTEGER NOT NULL DEFAULT 1,\n\t"
            "model_name TEXT NOT NULL DEFAULT '%1',\n\tvendor_id INTEGER NOT NULL DEFAULT %2,\n\t"
            "revision INTEGER NOT NULL DEFAULT 0,\n\tis_standalone INTEGER NOT NULL DEFAULT 1,\n\t"
            "required_hw_features INTEGER NOT NULL DEFAULT 0,\n\t"
            "is_full_user_selection_mode INTEGER NOT NULL DEFAULT 0);")
            .arg(DefaultModelName)
            .arg(DefaultVendorId),
        QStringLiteral("CREATE TABLE IF NOT EXISTS demo_devices (\n\tid INTEGER PRIMARY KEY,\n\t"
                       "name TEXT NOT NULL,\n\thas_analog2 INTEGER NOT NULL,\n\thas_aes INTEGER "
                       "NOT NULL,\n\thas_dante INTEGER NOT NULL);"),
    };
    bool ok = true;
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            qCWarning(lcProjectDb).noquote()
                << "Failed creating table:" << query.lastError().text();
            ok = false;
        }
    }
    return ok;
}

void ProjectSchema::createSchemaIfNecessary(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    createTables(query);
    if (isTableEmpty(query, QStringLiteral("project_settings"))) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO project_settings VALUES (1, ?, 0, 60, 120, 0, "
                                      "10, '', 0, ?, ?, 0, 1, 0, 0);"));
        insert.addBindValue(FileVersion);
        insert.addBindValue(DefaultModelName);
        insert.addBindValue(DefaultVendorId);
        if (!insert.exec())
            qCCritical(lcProjectDb).noquote()
                << "Failed inserting project settings:" << db.lastError().text()
                << insert.lastError().text();
    }
    insertOrIgnoreDemoDevice(db);
}

bool ProjectSchema::insertOrIgnoreDemoDevice(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!isTableEmpty(query, QStringLiteral("demo_devices")))
        return true;
    if (!query.prepare(QStringLiteral("INSERT INTO demo_devices VALUES (1, 'DEMO', 1, 1, 1)"))
        || !query.exec()) {
        qCCritical(lcProjectDb).noquote()
            << "Failed inserting demo devices:" << query.lastError().text();
        return false;
    }
    return true;
}

bool ProjectSchema::generatePresetPosColumn(const QSqlDatabase &db)
{
    return execSteps(db,
                     {QStringLiteral("ALTER TABLE presets ADD COLUMN pos INTEGER;"),
                      QStringLiteral("UPDATE presets SET pos=id;")});
}

bool ProjectSchema::generateDeviceConfigColumn(const QSqlDatabase &db)
{
    return execSteps(
        db, {QStringLiteral("ALTER TABLE project_settings ADD COLUMN device_configuration TEXT;")});
}

bool ProjectSchema::generateMeasurementVoltageColumn(const QSqlDatabase &db)
{
    const QString statement
        = QStringLiteral("ALTER TABLE %1 ADD COLUMN measurement_voltage REAL NOT NULL DEFAULT %2;");
    return execSteps(
        db,
        {statement.arg(QStringLiteral("measurements"), defaultMeasurementVoltageText()),
         statement.arg(QStringLiteral("extra_measurements"), defaultMeasurementVoltageText())});
}

bool ProjectSchema::generateModelColumns(const QSqlDatabase &db)
{
    return execSteps(
        db,
        {QStringLiteral(
             "ALTER TABLE project_settings ADD COLUMN model_id INTEGER NOT NULL DEFAULT 1;"),
         QStringLiteral(
             "ALTER TABLE project_settings ADD COLUMN model_name TEXT NOT NULL DEFAULT '%1';")
             .arg(DefaultModelName),
         QStringLiteral(
             "ALTER TABLE project_settings ADD COLUMN vendor_id INTEGER NOT NULL DEFAULT %1;")
             .arg(DefaultVendorId)});
}

bool ProjectSchema::generateDddMetaColumns(const QSqlDatabase &db)
{
    return execSteps(
        db,
        {QStringLiteral(
             "ALTER TABLE project_settings ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;"),
         QStringLiteral(
             "ALTER TABLE project_settings ADD COLUMN is_standalone INTEGER NOT NULL DEFAULT 1;")});
}

bool ProjectSchema::generateRequiredHwFeaturesColumn(const QSqlDatabase &db)
{
    return execSteps(db,
                     {QStringLiteral("ALTER TABLE project_settings ADD COLUMN required_hw_features "
                                     "INTEGER NOT NULL DEFAULT 0;")});
}

bool ProjectSchema::generateMeasurementDistanceColumn(const QSqlDatabase &db)
{
    return execSteps(
        db,
        {QStringLiteral("ALTER TABLE measurements ADD COLUMN measurement_mic_distance REAL;"),
         QStringLiteral(
             "ALTER TABLE extra_measurements ADD COLUMN measurement_mic_distance REAL;")});
}

bool ProjectSchema::generateMetadataColumn(const QSqlDatabase &db)
{
    return execSteps(db,
                     {QStringLiteral("ALTER TABLE measurements ADD COLUMN metadata TEXT;"),
                      QStringLiteral("ALTER TABLE extra_measurements ADD COLUMN metadata TEXT;")});
}

bool ProjectSchema::generateFullUserSelectionModeColumn(const QSqlDatabase &db)
{
    return execSteps(db,
                     {QStringLiteral("ALTER TABLE project_settings ADD COLUMN "
                                     "is_full_user_selection_mode INTEGER NOT NULL DEFAULT 0;")});
}

bool ProjectSchema::generateIsExportedColumn(const QSqlDatabase &db)
{
    return execSteps(
        db,
        {QStringLiteral("ALTER TABLE presets ADD COLUMN is_exported INTEGER NOT NULL DEFAULT 1;")});
}

int ProjectSchema::getFileVersion(const ProjectSettings *settings)
{
    if (!settings)
        return -2;
    return settings->get(QStringLiteral("file_version")).toInt();
}

bool ProjectSchema::hasIsExportedColumn(const QSqlDatabase &db, const QString &schema)
{
    if (!Lzk::SqlSingeltonTable::isPlainName(schema))
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1.table_info(presets);").arg(schema)))
        return false;
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    while (query.next()) {
        if (query.value(nameField).toString() == QLatin1String("is_exported"))
            return true;
    }
    return false;
}

bool ProjectSchema::performSchemaUpdateIfNecessary(const QSqlDatabase &db,
                                                   ProjectSettings *settings,
                                                   ZprpPresetListSqlModel *presets)
{
    if (settings && !settings->get(QStringLiteral("file_version")).isValid()) {
        // A locked or broken row must not read as version 0 and start every step.
        qCWarning(lcProjectDb).noquote()
            << "File version not readable, no schema update:" << db.databaseName();
        return false;
    }
    const int version = getFileVersion(settings);
    if (version == FileVersion) {
        if (hasIsExportedColumn(db, QStringLiteral("main")))
            return true;
        qCWarning(lcProjectDb).noquote()
            << "Adding missing column presets.is_exported to working DB (#4725)";
        const bool ok = generateIsExportedColumn(db);
        if (presets)
            presets->checkFeatures();
        return ok;
    }
    if (version > FileVersion || version < -1)
        return version > FileVersion;

    qCDebug(lcProjectDb).noquote()
        << "Migrating FileVersion" << version << "to" << FileVersion << "...";
    QSqlDatabase connection = db;
    if (!connection.transaction()) {
        qCWarning(lcProjectDb).noquote() << "File upgrade failed:" << connection.lastError().text();
        return false;
    }
    if (version == -1)
        qCWarning(lcProjectDb).noquote()
            << "Trying schema update for zprp generated by demo version...";

    using Step = bool (*)(const QSqlDatabase &);
    static constexpr Step steps[] = {
        &generatePresetPosColumn,           // S1, from version 0
        &generateDeviceConfigColumn,        // from 1
        &generateMeasurementVoltageColumn,  // from 2
        &generateModelColumns,              // from 3
        &generateDddMetaColumns,            // from 4 and 5
        &generateRequiredHwFeaturesColumn,  // from 6
        &generateMeasurementDistanceColumn, // from 7 and 8
        &generateMetadataColumn,
        &generateFullUserSelectionModeColumn, // from 9
        &generateIsExportedColumn,            // from 10 and 11
    };
    // Index of the first step per version 0..11.
    static constexpr int firstStep[] = {0, 1, 2, 3, 4, 4, 5, 6, 6, 8, 9, 9};
    bool ok = true;
    for (int i = firstStep[std::max(version, 0)]; ok && i < int(std::size(steps)); ++i)
        ok = steps[i](db);
    if (ok)
        ok = settings->set(QStringLiteral("file_version"), FileVersion);
    if (ok && !connection.commit()) {
        qCWarning(lcProjectDb).noquote() << "File upgrade failed:" << connection.lastError().text();
        ok = false;
    }
    if (!ok) {
        // The version is written last, so a rolled-back file still reads its old version.
        connection.rollback();
        qCWarning(lcProjectDb).noquote()
            << "File upgrade from version" << version << "rolled back; the file keeps its version";
    }
    if (presets)
        presets->checkFeatures();
    return ok;
}

ProjectSchema::FileState ProjectSchema::verifyApplicationDatabase(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return NotOpen;

    QSqlQuery query(db);
    QSet<QString> tables;
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        qCWarning(lcProjectDb).noquote() << "Not a readable project database:" << db.databaseName()
                                         << "->" << query.lastError().text();
    while (query.next())
        tables.insert(query.value(0).toString());
    QSet<QString> missing;
    for (const char *table :
         {"presets", "measurements", "extra_measurements", "project_settings"}) {
        if (!tables.contains(QLatin1String(table)))
            missing.insert(QLatin1String(table));
    }
    if (!missing.isEmpty()) {
        qCDebug(lcProjectDb).noquote() << "Missing tables:" << missing;
        return NotReadable;
    }

    int version = 0;
    if (query.exec(QStringLiteral("SELECT file_version FROM project_settings;")) && query.next())
        version = query.value(0).toInt();
    if (version >= 0 && version <= FileVersion)
        return Okay;
    if (version == -1)
        return Demo;
    if (version < -1) {
        qCDebug(lcProjectDb).noquote() << "Unknown file version" << version;
        return NotReadable;
    }
    int compat = -1;
    const bool hasCompat = query.exec(QStringLiteral("SELECT ddd_upload_compat_version FROM "
                                                     "project_settings;"))
                           && query.next();
    if (hasCompat)
        compat = query.value(0).isNull() ? -1 : query.value(0).toInt();
    if (hasCompat && tables.contains(QStringLiteral("binary_presets")) && compat >= 1
        && compat <= FileVersion)
        return NewerButUploadable;
    qCDebug(lcProjectDb).noquote() << "Unsupported file version" << version;
    return TooNew;
}

} // namespace Lzl
