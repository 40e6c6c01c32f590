// Loading and saving project files through the working database.
#include "atomicdbcopy.h"
#include "dbhelpers.h"
#include "dbmanager.h"
#include "projectdblogging.h"
#include "projectsettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Lzl {

namespace {

constexpr auto LoadSchema = "loadme";

} // namespace

bool DbManager::writeProject(const QString &fileName)
{
    qCDebug(lcProjectDb).noquote() << "Writing project to" << fileName << "...";
    return vacuumIntoFileAtomically(m_db, fileName);
}

bool DbManager::readProject(const QString &fileName)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS %1;").arg(QLatin1String(LoadSchema)));
    query.addBindValue(fileName);
    if (!query.exec()) {
        qCCritical(lcProjectDb).noquote() << "Failed attach:" << query.lastError().text();
        return false;
    }

    bool ok = m_db.transaction();
    if (ok) {
        clearDb();
        if (readProjectInternal()) {
            ok = m_db.commit();
        } else {
            m_db.rollback();
            ok = false;
        }
    } else {
        qCCritical(lcProjectDb).noquote()
            << "Failed starting transaction:" << m_db.lastError().text();
    }
    if (m_settings)
        m_settings->dropCache();
    if (m_demo)
        m_demo->dropCache();

    if (!query.exec(QStringLiteral("DETACH DATABASE %1;").arg(QLatin1String(LoadSchema))))
        qCCritical(lcProjectDb).noquote() << "Failed to detach db:" << query.lastError().text();
    return ok;
}

void DbManager::clearDb()
{
    QSqlQuery query(m_db);
    for (const char *table : {"presets", "measurements", "extra_measurements", "demo_devices"})
        query.exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(table)));
    if (m_settings)
        m_settings->dropCache();

    int vendor = 255;
    if (m_settings && m_settings->hasModelColumns()) {
        const int stored = m_settings->vendorId();
        if (stored >= 0 && stored <= 255)
            vendor = stored;
    }
    query.prepare(QStringLiteral(
        "UPDATE project_settings SET model_name=?, model_id=?, revision=0, is_standalone=1;"));
    query.addBindValue(QString(QLatin1String("")));
    query.addBindValue(defaultModelIdForVendor(Lzk::VendorId(quint8(vendor))));
    query.exec();
    ProjectSchema::insertOrIgnoreDemoDevice(m_db);
}

bool DbManager::readProjectInternal()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT file_version FROM loadme.project_settings;"))
        || !query.next()) {
        qCWarning(lcProjectDb).noquote() << "Failed to read file version.";
        return false;
    }
    bool isNumber = false;
    const int version = query.value(0).toInt(&isNumber);
    query.finish();
    if (!isNumber) {
        qCWarning(lcProjectDb).noquote() << "Failed to read file version.";
        return false;
    }
    if (version > ProjectSchema::FileVersion) {
        qCCritical(lcProjectDb).noquote() << "Attempting to load file of version" << version
                                          << ", ours is" << ProjectSchema::FileVersion;
        return false;
    }

    QString measurementColumns;
    if (version >= 9)
        measurementColumns = QString();
    else if (version >= 3)
        measurementColumns = QStringLiteral("(id, name, spk, offset_ms, measurement_voltage)");
    else
        measurementColumns = QStringLiteral("(id, name, spk, offset_ms)");
    if (!query.exec(QStringLiteral("INSERT INTO measurements%1 SELECT * FROM loadme.measurements;")
                        .arg(measurementColumns))) {
        qCWarning(lcProjectDb).noquote() << "Failed insert meas:" << query.lastError().text();
        return false;
    }
    if (!query.exec(QStringLiteral(
                        "INSERT INTO extra_measurements%1 SELECT * FROM loadme.extra_measurements;")
                        .arg(measurementColumns))) {
        qCCritical(lcProjectDb).noquote()
            << "Failed to insert extra_meas:" << query.lastError().text();
        return false;
    }

    QStringList presetStatements;
    if (version == ProjectSchema::FileVersion
        && ProjectSchema::hasIsExportedColumn(m_db, QLatin1String(LoadSchema)))
        presetStatements << QStringLiteral("INSERT INTO presets SELECT * FROM loadme.presets;");
    else if (version >= 1)
        presetStatements << QStringLiteral(
            "INSERT INTO presets(id, name, xml, pos) SELECT * FROM loadme.presets;");
    else
        presetStatements << QStringLiteral(
            "INSERT INTO presets(id, name, xml) SELECT * FROM loadme.presets;")
                         << QStringLiteral("UPDATE presets SET pos=id;");
    for (const QString &statement : std::as_const(presetStatements)) {
        if (!query.exec(statement)) {
            qCWarning(lcProjectDb).noquote() << "Failed insert preset:" << query.lastError().text();
            return false;
        }
    }

    if (version >= 5) {
        if (!query.exec(QStringLiteral("DELETE FROM demo_devices;"))
            || !query.exec(
                QStringLiteral("INSERT INTO demo_devices SELECT * FROM loadme.demo_devices;"))) {
            qCWarning(lcProjectDb).noquote()
                << "Failed updating demo_devices:" << query.lastError().text();
            return false;
        }
    }

    QStringList columns{QStringLiteral("id"),
                        QStringLiteral("file_version"),
                        QStringLiteral("device_type_id"),
                        QStringLiteral("spl_range_lo"),
                        QStringLiteral("spl_range_hi"),
                        QStringLiteral("group_delay_range_lo"),
                        QStringLiteral("group_delay_range_hi")};
    if (version >= 2)
        columns << QStringLiteral("device_configuration");
    if (version >= 4)
        columns << QStringLiteral("model_id") << QStringLiteral("model_name")
                << QStringLiteral("vendor_id");
    if (version >= 6)
        columns << QStringLiteral("revision") << QStringLiteral("is_standalone");
    if (version >= 7)
        columns << QStringLiteral("required_hw_features");
    if (version >= 10)
        columns << QStringLiteral("is_full_user_selection_mode");

    bool ok = query.exec(QStringLiteral("DELETE FROM project_settings;"));
    ok = query.exec(QStringLiteral("INSERT INTO project_settings(%1) SELECT * FROM "
                                   "loadme.project_settings;")
                        .arg(columns.join(QLatin1Char(','))))
         && ok;
    if (version <= 3)
        ok = query.exec(QStringLiteral("UPDATE project_settings SET model_id = 0xffff;")) && ok;
    ok = query.exec(QStringLiteral("UPDATE project_settings SET file_version = %1;")
                        .arg(ProjectSchema::FileVersion))
         && ok;
    if (!ok)
        qCWarning(lcProjectDb).noquote()
            << "Failed updating project settings:" << query.lastError().text();
    return ok;
}

} // namespace Lzl
