#include "zprppresetlistsqlmodel.h"

#include "devpresetrules.h"
#include "projectdblogging.h"

#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlwriter.h>
#include <base/presettree/treeitem.h>

#include <QSqlError>

namespace Lzl {

namespace {

constexpr int NameColumn = 1;
constexpr int IsExportedColumn = 4;

bool firstAddressEndsIn(const Lzk::PresetErrorReport &report, QLatin1String tag)
{
    return !report.addresses.isEmpty() && !report.addresses.first().isEmpty()
           && report.addresses.first().lastTag() == tag;
}

} // namespace

ZprpPresetListSqlModel::ZprpPresetListSqlModel(const QString &table,
                                               const Lzk::DeviceConfigRepo *repo,
                                               std::shared_ptr<Lzk::PresetContext> context,
                                               QObject *parent,
                                               const QSqlDatabase &db)
    : PresetListSqlModel(table, repo, std::move(context), parent, db)
{}

bool ZprpPresetListSqlModel::isGrave(const Lzk::PresetErrorReport &report)
{
    if (report.code == 3)
        return false;
    if (report.code == 1
        && (firstAddressEndsIn(report, QLatin1String("fir-latency"))
            || firstAddressEndsIn(report, QLatin1String("powerthreshold"))
            || firstAddressEndsIn(report, QLatin1String("crossover-fir"))))
        return false;
    return true;
}

bool ZprpPresetListSqlModel::checkPresetForRow(const Lzk::DPreset *preset, int row)
{
    const int id = presetId(row);
    const auto announce = [this, row] {
        const QModelIndex cell = index(row, NameColumn);
        emit dataChanged(cell, cell);
    };
    if (!preset) {
        if (m_unreadable.contains(id))
            return false;
        m_unreadable.insert(id);
        announce();
        return true;
    }
    bool changed = m_unreadable.remove(id);

    const ResourceChecker checker(preset, this, row);
    if (checker.isOkay())
        changed = m_resourceFailures.remove(id) || changed;
    else if (!m_resourceFailures.contains(id)) {
        m_resourceFailures.insert(id);
        changed = true;
    }

    const QList<Lzk::PresetErrorReport> reports = preset->errorReports();
    const bool hadReports = !m_errorReports.value(id).isEmpty();
    m_errorReports.insert(id, reports);

    if (changed || hadReports || !reports.isEmpty())
        announce();
    return changed;
}

int ZprpPresetListSqlModel::presetStateInternal(int row) const
{
    const int id = presetId(row);
    if (m_unreadable.contains(id))
        return 3;
    if (m_resourceFailures.contains(id))
        return 2;
    const QList<Lzk::PresetErrorReport> reports = m_errorReports.value(id);
    if (std::any_of(reports.cbegin(), reports.cend(), &isGrave))
        return 2;
    const bool powerThreshold
        = std::any_of(reports.cbegin(), reports.cend(), [](const Lzk::PresetErrorReport &r) {
              return r.code == 1 && firstAddressEndsIn(r, QLatin1String("powerthreshold"));
          });
    return powerThreshold ? 1 : 0;
}

bool ZprpPresetListSqlModel::hasWarning(int row) const
{
    const QList<Lzk::PresetErrorReport> reports = m_errorReports.value(presetId(row));
    return std::any_of(reports.cbegin(), reports.cend(), [](const Lzk::PresetErrorReport &r) {
        return !isGrave(r);
    });
}

QString ZprpPresetListSqlModel::errorReportsForPresetAsText(int row) const
{
    const QList<Lzk::PresetErrorReport> reports = m_errorReports.value(presetId(row));
    if (reports.isEmpty())
        return {};
    return Dev::errorReportAsHtml(reports, false);
}

void ZprpPresetListSqlModel::beforeSelectHook()
{
    m_resourceFailures.clear();
}

bool ZprpPresetListSqlModel::isExported(int row) const
{
    const QVariant value = QSqlTableModel::data(index(row, IsExportedColumn));
    return value.isValid() ? value.toBool() : true;
}

void ZprpPresetListSqlModel::setIsExported(int row, bool exported)
{
    setData(index(row, IsExportedColumn), exported ? 1 : 0, Qt::EditRole);
}

void ZprpPresetListSqlModel::checkFeatures()
{
    setTable(tableName());
    checkPosColumn();
}

QMultiMap<int, Lzk::PresetErrorReport> ZprpPresetListSqlModel::tryRepairListedPresetErrors()
{
    QMultiMap<int, Lzk::PresetErrorReport> result;
    QSqlDatabase db = database();
    bool inTransaction = false;
    bool ok = true;
    const int rows = std::min(rowCount(), cachedRowCount());
    for (int row = 0; row < rows && ok; ++row) {
        const int id = presetId(row);
        const QList<Lzk::PresetErrorReport> reports = m_errorReports.value(id);
        Lzk::DPreset *preset = reports.isEmpty() ? nullptr : cachedPreset(row);
        if (!preset)
            continue;
        const QList<Lzk::PresetErrorReport> repaired = Dev::repairPreset(preset, reports);
        for (const Lzk::PresetErrorReport &report : repaired)
            result.insert(id, report);
        if (repaired.isEmpty())
            continue;
        if (!inTransaction)
            inTransaction = db.transaction();
        QSqlRecord rec = record(row);
        rec.setValue(QStringLiteral("xml"), storedXml(preset));
        rec.setGenerated(QStringLiteral("xml"), true);
        ok = setRecord(row, rec);
        checkPresetForRow(preset, row);
    }
    if (inTransaction && (!ok || !db.commit())) {
        qCCritical(lcProjectDb).noquote()
            << "Failed writing repaired presets:" << lastError().text() << db.lastError().text();
        db.rollback();
        select();
        return {};
    }
    return result;
}

std::pair<QHash<int, double>, bool> ZprpPresetListSqlModel::micDistanceMap() const
{
    QHash<int, double> distances;
    bool agree = true;
    const int rows = std::min(rowCount(), cachedRowCount());
    for (int row = 0; row < rows; ++row) {
        const Lzk::DPreset *preset = cachedPreset(row);
        if (!preset)
            continue;
        const QList<Lzk::TreeItem *> items = preset->itemsForAddress(
            Lzk::TIBAddr{"device", "output", Lzk::TIBAddr::Wildcard{}, "measurement-id"});
        const double distance
            = preset->readValue(Lzk::TIAddr{"device", "measurement-mic-distance"}).toDouble();
        for (const Lzk::TreeItem *item : items) {
            const int measurementId = item->value().toInt();
            const auto it = distances.constFind(measurementId);
            if (it == distances.constEnd())
                distances.insert(measurementId, distance);
            else if (!qFuzzyCompare(*it, distance))
                agree = false;
        }
    }
    return {distances, agree};
}

} // namespace Lzl
