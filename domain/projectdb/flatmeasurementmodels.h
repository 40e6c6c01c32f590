#pragma once

#include "measurementlistmodel.h"

#include <base/itemviews/abstractextrarowproxymodel.h>

namespace Lzl {

// The project's measurement model: row 0 is the built-in flat response with id 0, which
// SQLite never hands out, so every user can treat it as one more stored measurement.
class DefaultFlatMeasurementListModel final : public MeasurementListModel
{
    Q_OBJECT
public:
    DefaultFlatMeasurementListModel(const QString &table,
                                    const QSqlDatabase &db,
                                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    Lzk::ComplexCurve curveForId(int id) const override;
    double computedDelayForId(int id) const override;
    double measurementVoltageForId(int id) const override;
    std::optional<double> measurementMicDistanceForId(int id) const override;

    // 16385 values of 1 + 0i at 96 kHz.
    static const Lzk::ComplexCurve &flatCurve();
};

// Puts a "Flat" row with id 0 above any measurement model; users handle id 0 themselves.
class FlatExtraRowMeasurementListModel final : public Lzk::AbstractExtraRowProxyModel
{
    Q_OBJECT
public:
    explicit FlatExtraRowMeasurementListModel(MeasurementListModel *source,
                                              QObject *parent = nullptr);

    QVariant dataForExtraRow(const QModelIndex &index, int role) const override;

private:
    QString m_flatText;
};

} // namespace Lzl
