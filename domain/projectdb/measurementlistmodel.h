#pragma once

#include "complexcurve.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>

#include <optional>

namespace Lzl {

// Table model over a table of stored frequency responses (id, name, spk, offset_ms,
// measurement_voltage, measurement_mic_distance, metadata). Lists id and name in id order;
// curves are parsed at most once per reload.
class MeasurementListModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    static constexpr int CurveRole = Qt::UserRole;
    static constexpr int IdRole = Qt::UserRole + 1;
    static constexpr double DefaultVoltage = 2.83;
    static constexpr double DefaultMicDistance = 4.0;

    // Descriptive data beside a curve, kept as a JSON object in the metadata column. Values
    // are free text or plain numbers and are neither checked nor converted.
    struct SsdMetaData
    {
        QString name; // the row's name column, not part of the JSON
        QString fileType;
        QString amplifierPower;
        QString verticalAxisDirection;
        QString brand;
        QString model;
        QString serialNumber;
        QString operatorFirstName;
        QString operatorLastName;
        QString date;
        QString comment;
        std::optional<double> acousticCenterToGrille;
        std::optional<double> grilleToMicrophone;
        std::optional<double> temperature;

        friend bool operator==(const SsdMetaData &, const SsdMetaData &) = default;
    };

    MeasurementListModel(const QString &table, const QSqlDatabase &db, QObject *parent = nullptr);

    void reload();
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Throws Lzk::IllegalCurveSize before storing anything, Lzk::DbTransactionFailed when
    // the insert fails.
    int addMeasurement_(const QString &name, const Lzk::ComplexCurve &curve);
    int addMeasurementInternal(const QString &name,
                               const QByteArray &spk,
                               double offsetMs,
                               double voltage,
                               double micDistance);
    // One row per channel, all in one transaction; -1 when the image names no channel.
    // Throws the spectrum reader's errors and Lzk::IllegalCurveSize before storing anything.
    int importSpkInternal(const QString &name, const QByteArray &image);
    int importMeasurementFromSpkFile_(const QString &path);
    int importMeasurementFromDb_(const QSqlDatabase &source, int id, int fileVersion);
    void removeMeasurementById(int id);

    int rowById(int id) const;
    QString nameById(int id) const;
    virtual Lzk::ComplexCurve curveForId(int id) const;
    Lzk::ComplexCurveStd curveStdForId(int id) const;
    QByteArray fetchBytesForId(int id) const;
    virtual double computedDelayForId(int id) const;
    virtual double measurementVoltageForId(int id) const;
    virtual std::optional<double> measurementMicDistanceForId(int id) const;
    void setMeasurementVoltageForId(int id, double value);
    void setMeasurementMicDistanceForId(int id, double value);
    double computedImpulseStartForId(int id) const;
    bool supplementMicDistancesIfNull(const QHash<int, double> &distances);
    bool areAllCurvesValid() const;

    SsdMetaData metadataForId(int id) const;
    // Renames the row too. A failed write is logged; the cache keeps the record until the
    // next reload.
    void setMetadataForId(int id, const SsdMetaData &meta);
    // The first stored measurement with equal metadata and curve, else a new one. Throws as
    // addMeasurement_ does.
    int findOrAddMeasurement(const Lzk::ComplexCurve &curve,
                             const SsdMetaData &meta,
                             double micDistance);

    const QString &tableName() const { return m_table; }

signals:
    void measurementVoltageChanged(int rowId, double value);
    void measurementMicDistanceChanged(int rowId, double value);

private:
    double readDoubleColumn(const QString &column, int id) const;
    int idOfRow(int row) const;

    QString m_table;
    QSqlDatabase m_db;
    mutable QHash<int, double> m_impulseStartCache;
    mutable QHash<int, Lzk::ComplexCurveStd> m_curveCache;
    mutable QHash<int, SsdMetaData> m_metaCache;
};

} // namespace Lzl
