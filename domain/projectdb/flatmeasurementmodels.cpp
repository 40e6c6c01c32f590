#include "flatmeasurementmodels.h"

#include "dbhelpers.h"

#include <QColor>

namespace Lzl {

namespace {

// The weak text colour of the table palette; the application style may not change it yet.
QColor weakTextColour()
{
    return QColor(Qt::gray);
}

} // namespace

DefaultFlatMeasurementListModel::DefaultFlatMeasurementListModel(const QString &table,
                                                                 const QSqlDatabase &db,
                                                                 QObject *parent)
    : MeasurementListModel(table, db, parent)
{}

const Lzk::ComplexCurve &DefaultFlatMeasurementListModel::flatCurve()
{
    static const Lzk::ComplexCurve curve = [] {
        const Lzk::SamplingMetaData meta = defaultMetaForSamplingRate(96000.0);
        return Lzk::ComplexCurve(QList<std::complex<float>>(qsizetype(meta.n), {1.0f, 0.0f}), meta);
    }();
    return curve;
}

int DefaultFlatMeasurementListModel::rowCount(const QModelIndex &parent) const
{
    return MeasurementListModel::rowCount(parent) + 1;
}

QVariant DefaultFlatMeasurementListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.row() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 1 ? QVariant(tr("Flat, 94 dB")) : QVariant(0);
        case Qt::ForegroundRole:
            return weakTextColour();
        case CurveRole:
            return QVariant::fromValue(flatCurve());
        case IdRole:
            return 0;
        default:
            return {};
        }
    }
    // The base model reads rows of its query, which lie one row up; its curve and id roles
    // would walk back through this data(), so they are answered here.
    const QModelIndex stored = createIndex(index.row() - 1, index.column());
    if (role == CurveRole || role == IdRole) {
        const int id = QSqlQueryModel::data(createIndex(index.row() - 1, 0)).toInt();
        return role == IdRole ? QVariant(id) : QVariant::fromValue(curveForId(id));
    }
    return QSqlQueryModel::data(stored, role);
}

Lzk::ComplexCurve DefaultFlatMeasurementListModel::curveForId(int id) const
{
    return id == 0 ? flatCurve() : MeasurementListModel::curveForId(id);
}

double DefaultFlatMeasurementListModel::computedDelayForId(int id) const
{
    return id == 0 ? 0.0 : MeasurementListModel::computedDelayForId(id);
}

double DefaultFlatMeasurementListModel::measurementVoltageForId(int id) const
{
    return id == 0 ? 0.0 : MeasurementListModel::measurementVoltageForId(id);
}

std::optional<double> DefaultFlatMeasurementListModel::measurementMicDistanceForId(int id) const
{
    return id == 0 ? std::optional<double>(0.0)
                   : MeasurementListModel::measurementMicDistanceForId(id);
}

FlatExtraRowMeasurementListModel::FlatExtraRowMeasurementListModel(MeasurementListModel *source,
                                                                   QObject *parent)
    : AbstractExtraRowProxyModel(source, 1, parent)
    , m_flatText(tr("Flat"))
{}

QVariant FlatExtraRowMeasurementListModel::dataForExtraRow(const QModelIndex &index, int role) const
{
    switch (role) {
    case MeasurementListModel::IdRole:
        return 0;
    case Qt::ForegroundRole:
        return weakTextColour();
    case Qt::DisplayRole:
        return index.column() == 1 ? QVariant(m_flatText) : QVariant(0);
    default:
        return {};
    }
}

} // namespace Lzl
