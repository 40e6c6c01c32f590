#include "presetlistsqlmodel.h"

#include "dbhelpers.h"
#include "projectdblogging.h"

#include <base/config/deviceconfigrepo.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetcontext.h>
#include <base/presettree/presetxmlreader.h>
#include <base/presettree/presetxmlwriter.h>

#include <QBuffer>
#include <QColor>
#include <QIcon>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <stdexcept>

namespace Lzl {

namespace {

constexpr int IdColumn = 0;
constexpr int NameColumn = 1;
constexpr int PosColumn = 3;
constexpr int FirstTableSpecificColumn = 4;

// Stand-ins for the style parameters' warning icon and alert text colour.
QIcon warningIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    return icon;
}

QColor alertTextColour()
{
    return QColor(0xd0, 0x1c, 0x1c);
}

} // namespace

PresetListSqlModel::PresetListSqlModel(const QString &table,
                                       const Lzk::DeviceConfigRepo *repo,
                                       std::shared_ptr<Lzk::PresetContext> context,
                                       QObject *parent,
                                       const QSqlDatabase &db)
    : QSqlTableModel(parent, db)
    , m_repo(repo)
    , m_context(std::move(context))
{
    setTable(table);
    checkPosColumn();
}

PresetListSqlModel::~PresetListSqlModel() = default;

void PresetListSqlModel::checkPosColumn()
{
    m_hasPosColumn = false;
    QSqlQuery query(database());
    query.exec(QStringLiteral("PRAGMA table_info(%1);").arg(tableName()));
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    while (query.next()) {
        if (query.value(nameField).toString() == QLatin1String("pos"))
            m_hasPosColumn = true;
    }
}

QString PresetListSqlModel::orderByClause() const
{
    return m_hasPosColumn ? QStringLiteral("ORDER BY pos") : QStringLiteral("ORDER BY id");
}

int PresetListSqlModel::presetId(int row) const
{
    return QSqlTableModel::data(index(row, IdColumn)).toInt();
}

QString PresetListSqlModel::presetName(int row) const
{
    return QSqlTableModel::data(index(row, NameColumn)).toString();
}

int PresetListSqlModel::rowById(int id) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (presetId(row) == id)
            return row;
    }
    return -1;
}

Lzk::DPreset *PresetListSqlModel::cachedPreset(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_cache.size())
        throw std::out_of_range("preset row " + std::to_string(row) + " outside the list");
    return m_cache[static_cast<size_t>(row)].get();
}

const Lzk::DPreset *PresetListSqlModel::presetRef(int row) const
{
    return cachedPreset(row);
}

std::unique_ptr<Lzk::DPreset> PresetListSqlModel::preset(int row, bool withName) const
{
    const Lzk::DPreset *cached = cachedPreset(row);
    if (!cached)
        return nullptr;
    std::unique_ptr<Lzk::DPreset> copy = cached->clone();
    if (withName)
        copy->writeValue(Lzk::TIAddr{"device", "name"}, presetName(row), true);
    return copy;
}

std::unique_ptr<Lzk::DPreset> PresetListSqlModel::presetById(int id, bool withName) const
{
    return preset(rowById(id), withName);
}

QByteArray PresetListSqlModel::xmlPreset(int row) const
{
    const QSqlRecord rec = record(row);
    return decryptXmlIfNeeded(rec.value(QStringLiteral("xml")).toByteArray());
}

std::unique_ptr<Lzk::DPreset> PresetListSqlModel::parsePreset(int row) const
{
    QByteArray xml = xmlPreset(row);
    if (xml.isEmpty())
        return nullptr;
    QBuffer buffer(&xml);
    std::unique_ptr<Lzk::DPreset> preset = Lzk::PresetXmlReader::buildPresetUP(&buffer, m_repo);
    if (preset)
        preset->setContext(m_context);
    return preset;
}

bool PresetListSqlModel::allPresetsReadable() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (presetStateInternal(row) == 3)
            return false;
    }
    return true;
}

bool PresetListSqlModel::allPresetsOkay() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (presetStateInternal(row) != 0)
            return false;
    }
    return true;
}

bool PresetListSqlModel::allPresetsBinaryConvertible() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (presetStateInternal(row) > 1)
            return false;
    }
    return true;
}

int PresetListSqlModel::nExportedPresets() const
{
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        count += isExported(row) ? 1 : 0;
    return count;
}

bool PresetListSqlModel::addNewRow()
{
    const bool ok = insertRows(rowCount(), 1);
    m_newRowPending = true;
    return ok;
}

std::unique_ptr<Lzk::DPreset> PresetListSqlModel::adoptCopy(const Lzk::DPreset *preset) const
{
    std::unique_ptr<Lzk::DPreset> copy = preset->clone();
    copy->setContext(m_context);
    return copy;
}

QByteArray PresetListSqlModel::storedXml(const Lzk::DPreset *preset)
{
    return encryptXml(Lzk::PresetXmlWriter::presetToXml(preset));
}

QSqlRecord PresetListSqlModel::prepareRecordForNewPreset(const QString &name,
                                                         const Lzk::DPreset *preset)
{
    m_cache.push_back(adoptCopy(preset));

    int position = 0;
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("SELECT MAX(pos)+1 FROM %1;").arg(tableName())) && query.next())
        position = query.value(0).toInt();
    else
        qCCritical(lcProjectDb).noquote() << "Failed to determine position for inserted preset.";

    QSqlRecord rec = record();
    for (int i = FirstTableSpecificColumn; i < rec.count(); ++i)
        rec.setGenerated(i, false);
    rec.setValue(QStringLiteral("name"), name);
    rec.setValue(QStringLiteral("xml"), storedXml(preset));
    if (rec.indexOf(QStringLiteral("pos")) >= 0)
        rec.setValue(QStringLiteral("pos"), position);
    return rec;
}

bool PresetListSqlModel::setRecordForNewRow(const QSqlRecord &rec)
{
    m_newRowPending = false;
    if (!setRecord(rowCount() - 1, rec))
        return false;
    return submitAll();
}

bool PresetListSqlModel::savePresetToNewRow(const QString &name, const Lzk::DPreset *preset)
{
    return setRecordForNewRow(prepareRecordForNewPreset(name, preset));
}

bool PresetListSqlModel::savePresetToRow(int row, const Lzk::DPreset *preset)
{
    cachedPreset(row); // range check before anything changes
    m_cache[static_cast<size_t>(row)] = adoptCopy(preset);
    checkPresetForRow(preset, row);
    QSqlRecord rec = record(row);
    rec.setValue(QStringLiteral("xml"), storedXml(preset));
    rec.setGenerated(QStringLiteral("xml"), true);
    return setRecord(row, rec);
}

bool PresetListSqlModel::renamePresetInRow(int row, const QString &name)
{
    QSqlRecord rec = record(row);
    rec.setValue(QStringLiteral("name"), name);
    return setRecord(row, rec);
}

bool PresetListSqlModel::swapPresets(int rowA, int rowB)
{
    const QVariant posA = QSqlTableModel::data(index(rowA, PosColumn));
    const QVariant posB = QSqlTableModel::data(index(rowB, PosColumn));
    const int idA = presetId(rowA);
    const int idB = presetId(rowB);

    QSqlDatabase db = database();
    if (!db.transaction()) {
        qCCritical(lcProjectDb).noquote() << "Failed swapping presets:" << db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    bool ok = query.prepare(QStringLiteral("UPDATE %1 SET pos=? WHERE ID=?;").arg(tableName()));
    for (const auto &[position, id] : {std::pair{posB, idA}, std::pair{posA, idB}}) {
        if (!ok)
            break;
        query.addBindValue(position);
        query.addBindValue(id);
        ok = query.exec();
    }
    if (ok && db.commit())
        return true;
    qCCritical(lcProjectDb).noquote() << "Failed swapping presets" << idA << "and" << idB << ":"
                                      << query.lastError().text() << db.lastError().text();
    db.rollback();
    return false;
}

void PresetListSqlModel::recheckCachedPresets()
{
    for (size_t row = 0; row < m_cache.size(); ++row)
        checkPresetForRow(m_cache[row].get(), static_cast<int>(row));
}

bool PresetListSqlModel::select()
{
    beforeSelectHook();
    m_cache.clear();
    if (!QSqlTableModel::select())
        return false;
    // Every row, so the cache lines up with the rows a view can reach.
    while (canFetchMore())
        fetchMore();
    const int rows = rowCount();
    m_cache.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::unique_ptr<Lzk::DPreset> preset = parsePreset(row);
        if (!preset)
            qCCritical(lcProjectDb).noquote() << "Failed to parse preset at row" << row;
        m_cache.push_back(std::move(preset));
    }
    // Checks may read other rows' presets, so they run on the complete cache.
    for (int row = 0; row < rows; ++row)
        checkPresetForRow(m_cache[static_cast<size_t>(row)].get(), row);
    return true;
}

QVariant PresetListSqlModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int row = index.row();
    switch (role) {
    case Qt::DecorationRole:
        if (presetStateInternal(row) != 0 || hasWarning(row))
            return warningIcon();
        break;
    case Qt::ToolTipRole: {
        const QString text = errorReportsForPresetAsText(row);
        if (isExported(row))
            return text;
        const QString notExported = tr("Is not exported.");
        return text.isEmpty() ? notExported : notExported + u'\n' + text;
    }
    case Qt::ForegroundRole:
        if (presetStateInternal(row) != 0)
            return alertTextColour();
        break;
    case IsExportedRole:
        return isExported(row);
    default:
        break;
    }
    return QSqlTableModel::data(index, role);
}

bool PresetListSqlModel::isExported(int) const
{
    return true;
}

bool PresetListSqlModel::hasWarning(int) const
{
    return false;
}

QString PresetListSqlModel::errorReportsForPresetAsText(int) const
{
    return {};
}

void PresetListSqlModel::beforeSelectHook() {}

} // namespace Lzl
