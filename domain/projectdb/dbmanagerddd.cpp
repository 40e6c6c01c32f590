// Export of device-definition files and their content signature.
#include "atomicdbcopy.h"
#include "binarypresetlistsqlmodel.h"
#include "dbhelpers.h"
#include "dbmanager.h"
#include "projectdblogging.h"
#include "projectsettings.h"
#include "zprppresetlistsqlmodel.h"

#include <base/binary/binaryconverter.h>
#include <base/config/deviceconfigrepo.h>
#include <base/presetlists/presethash.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlwriter.h>
#include <domain/firmware/keysettings.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace Lzl {

namespace {

constexpr int DefaultUploadCompatVersion = 11;
const QString ExportConnection = QStringLiteral("ddd_export");

const Lzk::TIAddr &deviceNameAddress()
{
    static const Lzk::TIAddr address{"device", "name"};
    return address;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Removes the export connection when the export ends, whichever way.
class ExportConnectionGuard
{
public:
    explicit ExportConnectionGuard(const QString &fileName)
    {
        if (QSqlDatabase::contains(ExportConnection))
            QSqlDatabase::removeDatabase(ExportConnection);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ExportConnection);
        db.setDatabaseName(fileName);
    }
    ~ExportConnectionGuard()
    {
        QSqlDatabase::database(ExportConnection, false).close();
        QSqlDatabase::removeDatabase(ExportConnection);
    }
    ExportConnectionGuard(const ExportConnectionGuard &) = delete;
    ExportConnectionGuard &operator=(const ExportConnectionGuard &) = delete;
};

} // namespace

std::unique_ptr<BinaryPresetListSqlModel> DbManager::buildBinaryPresetModel() const
{
    if (!hasBinaryPresets())
        return nullptr;
    return std::make_unique<BinaryPresetListSqlModel>(m_db);
}

int DbManager::exportDdd(const QString &target,
                         bool withBinary,
                         bool withPresets,
                         ExportHashStrategy strategy)
{
    if (!m_settings || !m_presets)
        return ExportFailed;
    if (QByteArray(DddSignatureSalt).isEmpty()) {
        qCWarning(lcProjectDb).noquote() << "No signature salt configured; not exporting";
        return ExportFailed;
    }
    // Always a new name beside the target, so a failure never touches it.
    const QString work = uniquePathname(target, QStringLiteral("~"), QStringLiteral("~%1"));
    bool filled = false;
    {
        const ExportConnectionGuard guard(work);
        QSqlDatabase out = QSqlDatabase::database(ExportConnection, false);
        if (!out.open()) {
            qCWarning(lcProjectDb).noquote() << "Failed to open db" << work;
        } else {
            try {
                filled = fillDddExport(out, withBinary, withPresets, strategy);
            } catch (...) {
                out.rollback();
                out.close();
                QFile::remove(work);
                throw;
            }
            out.close();
        }
    }
    if (!filled) {
        QFile::remove(work);
        return ExportFailed;
    }
    return commitCopyOver(work, target) ? Exported : ExportFailed;
}

bool DbManager::fillDddExport(const QSqlDatabase &out,
                              bool withBinary,
                              bool withPresets,
                              ExportHashStrategy strategy)
{
    QSqlQuery query(out);
    if (!query.exec(QStringLiteral("PRAGMA synchronous=OFF;"))
        || !query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY;"))) {
        qCWarning(lcProjectDb).noquote() << "Failed setting pragmas:" << query.lastError().text();
        return false;
    }
    bool created = ProjectSchema::createTables(query);
    for (const char *statement : {
             "ALTER TABLE project_settings ADD COLUMN ddd_signature BLOB;",
             "ALTER TABLE project_settings ADD COLUMN brand_mapping TEXT;",
             "ALTER TABLE project_settings ADD COLUMN export_timestamp TEXT;",
             "ALTER TABLE project_settings ADD COLUMN ddd_upload_compat_version INTEGER;",
             "ALTER TABLE project_settings ADD COLUMN ddd_signatures_ext TEXT;",
         }) {
        created = created && query.exec(QLatin1String(statement));
    }
    if (!created) {
        qCWarning(lcProjectDb).noquote() << "Failed creating tables:" << query.lastError().text();
        return false;
    }
    if (!attachExportSource(query, m_db.databaseName()))
        return false;

    QSqlDatabase writable = out;
    bool ok = writable.transaction();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<XmlPresetSignatureData> signatureList;
    const QList<int> exportedRows = [this] {
        QList<int> rows;
        for (int row = 0; m_presets && row < m_presets->rowCount(); ++row) {
            if (m_presets->isExported(row))
                rows.append(row);
        }
        return rows;
    }();

    if (withPresets && strategy == NoPresetHash) {
        ok = query.exec(QStringLiteral("INSERT INTO presets SELECT * FROM src.presets WHERE "
                                       "is_exported = 1;"))
             && ok;
    } else if (withPresets) {
        for (const int row : exportedRows) {
            std::unique_ptr<Lzk::DPreset> preset = m_presets->preset(row, false);
            if (!preset) {
                ok = false;
                continue;
            }
            preset->writeValue(deviceNameAddress(), QString(), false);
            const QString label = Lzk::encodePresetHash(
                Lzk::computePresetHash(Lzk::PresetXmlWriter::presetToXml(preset.get())), now);
            preset->writeValue(deviceNameAddress(), label, false);
            const QByteArray xml = Lzk::PresetXmlWriter::presetToXml(preset.get());
            const int pos = m_presets->data(m_presets->index(row, 3)).toInt();
            query.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES(?, ?, ?);"));
            query.addBindValue(label);
            query.addBindValue(encryptXml(xml));
            query.addBindValue(pos);
            ok = query.exec() && ok;
            signatureList.append({xml, label, pos});
        }
    }

    const bool dropped = query.exec(QStringLiteral("ALTER TABLE presets DROP COLUMN is_exported;"));
    std::unique_ptr<BinaryPresetListSqlModel> binaryModel;
    ok = ok && dropped;
    if (withBinary) {
        const Lzk::BinaryConverter converter(m_repo);
        ok = query.exec(QStringLiteral("CREATE TABLE binary_presets( id INTEGER PRIMARY KEY, name "
                                       "TEXT NOT NULL, data BLOB NOT NULL);"))
             && ok;
        for (const int row : exportedRows) {
            const std::unique_ptr<Lzk::DPreset> preset = m_presets->preset(row, true);
            if (!preset) {
                ok = false;
                continue;
            }
            query.prepare(QStringLiteral("INSERT INTO binary_presets(name, data) VALUES(?, ?);"));
            query.addBindValue(m_presets->presetName(row));
            query.addBindValue(converter.convertPresetToBinary(*preset));
            ok = query.exec() && ok;
        }
        binaryModel = std::make_unique<BinaryPresetListSqlModel>(out);
    }
    const bool demoCopied
        = query.exec(QStringLiteral("INSERT INTO demo_devices SELECT * FROM src.demo_devices;"));

    QByteArray brandMapping;
    if (m_brandMap && !m_brandMap->isEmpty()) {
        QJsonObject brands;
        for (auto it = m_brandMap->cbegin(); it != m_brandMap->cend(); ++it)
            brands.insert(it.key(), it.value());
        brandMapping = QJsonDocument(brands).toJson(QJsonDocument::Compact);
    }
    const QString timestamp = now.toString(Qt::ISODate);
    const QByteArray extension = QJsonDocument(QJsonObject()).toJson(QJsonDocument::Compact);
    const int fileVersion = exportFileVersion.value_or(ProjectSchema::FileVersion);
    const int compatVersion = exportUploadCompatVersion.value_or(DefaultUploadCompatVersion);
    const QByteArray signature = computeDddCoreSignature(binaryModel.get(),
                                                         withPresets,
                                                         fileVersion,
                                                         brandMapping,
                                                         timestamp,
                                                         compatVersion,
                                                         extension,
                                                         signatureList);
    binaryModel.reset();

    const bool prepared = query.prepare(QStringLiteral(
        "INSERT INTO project_settings(id, file_version, vendor_id, device_type_id, model_id, "
        "model_name, ddd_signature, revision, is_standalone, spl_range_lo, spl_range_hi, "
        "group_delay_range_lo, group_delay_range_hi, required_hw_features, "
        "is_full_user_selection_mode, brand_mapping, export_timestamp, "
        "ddd_upload_compat_version, ddd_signatures_ext) VALUES(1, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, "
        "0, 0, ?, ?, ?, ?, ?, ?);"));
    query.addBindValue(fileVersion);
    query.addBindValue(m_settings->vendorId());
    query.addBindValue(Lzk::toInt(m_settings->deviceTypeId()));
    query.addBindValue(m_settings->modelId());
    query.addBindValue(m_settings->modelName());
    query.addBindValue(signature);
    query.addBindValue(m_settings->revision());
    query.addBindValue(m_settings->isStandalone());
    query.addBindValue(uint(m_settings->requiredHwFeatures()));
    query.addBindValue(m_settings->isFullUserSelectionMode());
    query.addBindValue(brandMapping.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                              : QVariant(QString::fromUtf8(brandMapping)));
    query.addBindValue(timestamp);
    query.addBindValue(compatVersion);
    query.addBindValue(QString::fromUtf8(extension));
    const bool inserted = prepared && query.exec();
    return finishExportTransaction(writable, query, ok && inserted && demoCopied && prepared);
}

QByteArray DbManager::computeDddCoreSignature(const BinaryPresetListSqlModel *binaryModel,
                                              bool withPresets,
                                              int fileVersion,
                                              const QByteArray &brandMapping,
                                              const QString &timestamp,
                                              int uploadCompatVersion,
                                              const QByteArray &extension,
                                              const QList<XmlPresetSignatureData> &presets) const
{
    QCryptographicHash hash(QCryptographicHash::Sha224);
    // Multi-argument arg() fills all placeholders in one pass, so a "%3" inside the model
    // name stays as written.
    hash.addData(QStringLiteral("%1/%2/%3/%4")
                     .arg(QString::number(m_settings->modelId()),
                          m_settings->modelName(),
                          QString::number(m_settings->vendorId()),
                          QString::number(Lzk::toInt(m_settings->deviceTypeId())))
                     .toUtf8());
    if (fileVersion > 5)
        hash.addData(QStringLiteral("%1/%2/%3")
                         .arg(QString::number(fileVersion),
                              QString::number(m_settings->revision()),
                              boolText(m_settings->isStandalone()))
                         .toUtf8());
    hash.addData(QByteArray(DddSignatureSalt));
    if (!brandMapping.isEmpty())
        hash.addData(brandMapping);
    if (!timestamp.isEmpty())
        hash.addData(timestamp.toUtf8());
    const auto addPreset = [&hash](const QByteArray &xml, const QString &name, int pos) {
        hash.addData(xml);
        hash.addData(QStringLiteral("%1/%2").arg(name, QString::number(pos)).toUtf8());
    };
    if (withPresets && !presets.isEmpty()) {
        for (const XmlPresetSignatureData &preset : presets)
            addPreset(preset.xml, preset.name, preset.pos);
    } else if (withPresets) {
        const QString filter = ProjectSchema::hasIsExportedColumn(m_db, QStringLiteral("main"))
                                   ? QStringLiteral(" WHERE is_exported = 1")
                                   : QString();
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (query.exec(
                QStringLiteral("SELECT xml, name, pos FROM presets%1 ORDER BY pos;").arg(filter))) {
            while (query.next())
                addPreset(decryptXmlIfNeeded(query.value(0).toByteArray()),
                          query.value(1).toString(),
                          query.value(2).toInt());
        }
    }
    if (binaryModel) {
        for (int row = 0; row < binaryModel->rowCount(); ++row) {
            hash.addData(binaryModel->binaryPreset(row));
            hash.addData(binaryModel->presetName(row).toUtf8());
        }
    }
    if (fileVersion > 10) {
        hash.addData(QByteArray::number(uploadCompatVersion) + '/');
        hash.addData(extension);
    }
    return hash.result();
}

bool DbManager::verifyDddSignature() const
{
    if (!m_settings)
        return false;
    const QByteArray stored = m_settings->dddSignature();
    if (stored.isEmpty() || QByteArray(DddSignatureSalt).isEmpty())
        return false;
    const std::unique_ptr<BinaryPresetListSqlModel> binaryModel = buildBinaryPresetModel();
    return computeDddCoreSignature(binaryModel.get(),
                                   true,
                                   getFileVersion(),
                                   m_settings->brandMappingRaw(),
                                   m_settings->exportTimestamp(),
                                   m_settings->dddUploadCompatVersion(),
                                   m_settings->dddSignaturesExtRaw(),
                                   {})
           == stored;
}

} // namespace Lzl
