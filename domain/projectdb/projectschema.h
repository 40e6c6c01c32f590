#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

namespace Lzl {

class ProjectSettings;
class ZprpPresetListSqlModel;

// Tables, initial rows, versions and migration of a developer project database; also
// classifies any opened file by its tables and version.
class ProjectSchema final
{
public:
    static constexpr int FileVersion = 12;

    // Callers store and compare the integer values.
    enum FileState {
        Okay = 0,
        Demo = 1,
        NotReadable = 2,
        InvalidPresets = 3,
        NotOpen = 4,
        TooNew = 5,
        InvalidMeasurements = 6,
        NewerButUploadable = 7,
    };
    static QString statusAsText(FileState state);

    ProjectSchema() = delete;

    // Tables, then the settings row and the demo row where they are missing. Throws
    // Lzk::DbSelectFailed when the settings row cannot be counted.
    static void createSchemaIfNecessary(const QSqlDatabase &db);
    static bool createTables(QSqlQuery &query);
    static bool insertOrIgnoreDemoDevice(const QSqlDatabase &db);

    // Brings the file to FileVersion. Every statement is checked; on a failure the whole
    // migration is rolled back, the old version stays and false is returned.
    static bool performSchemaUpdateIfNecessary(const QSqlDatabase &db,
                                               ProjectSettings *settings,
                                               ZprpPresetListSqlModel *presets);
    // -2 without settings (a read-only manager on an unreadable file).
    static int getFileVersion(const ProjectSettings *settings);

    static FileState verifyApplicationDatabase(const QSqlDatabase &db);
    static bool hasIsExportedColumn(const QSqlDatabase &db, const QString &schema);

    // The column steps of the migration, in their order. A column that exists already
    // ("duplicate column name") counts as success.
    static bool generatePresetPosColumn(const QSqlDatabase &db);
    static bool generateDeviceConfigColumn(const QSqlDatabase &db);
    static bool generateMeasurementVoltageColumn(const QSqlDatabase &db);
    static bool generateModelColumns(const QSqlDatabase &db);
    static bool generateDddMetaColumns(const QSqlDatabase &db);
    static bool generateRequiredHwFeaturesColumn(const QSqlDatabase &db);
    static bool generateMeasurementDistanceColumn(const QSqlDatabase &db);
    static bool generateMetadataColumn(const QSqlDatabase &db);
    static bool generateFullUserSelectionModeColumn(const QSqlDatabase &db);
    static bool generateIsExportedColumn(const QSqlDatabase &db);

    static QString defaultMeasurementVoltageText();
};

} // namespace Lzl
