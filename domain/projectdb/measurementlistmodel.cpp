#include "measurementlistmodel.h"

#include "dbhelpers.h"
#include "projectdblogging.h"

#include <base/dsp/files/spkreader.h>
#include <base/dsp/files/spkwriter.h>
#include <base/sql/dberrors.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sstream>

namespace Lzl {

namespace {

std::unique_ptr<std::istream> streamOf(const QByteArray &bytes)
{
    return std::make_unique<std::istringstream>(
        std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Header and first channel; throws for anything unreadable or an illegal point count.
Lzk::ComplexCurveStd parseCurve(const QByteArray &blob)
{
    Lzk::SpkReader reader(streamOf(blob));
    if (!Lzk::isStorableCurveSize(reader.meta().n))
        throw Lzk::IllegalCurveSize(reader.meta().n);
    if (reader.channels() < 1)
        throw Lzk::SpkReadError("Could not read channel.");
    std::vector<std::complex<float>> values = reader.readNextChannel();
    return {std::move(values), reader.meta()};
}

QByteArray encodeOneChannel(const std::vector<std::complex<float>> &values,
                            const Lzk::SamplingMetaData &meta)
{
    auto stream = std::make_shared<std::ostringstream>();
    Lzk::SpkWriter writer(stream, meta, 1);
    writer.write(values);
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

Lzk::ComplexCurve toQList(const Lzk::ComplexCurveStd &curve)
{
    return {QList<std::complex<float>>(curve.first.cbegin(), curve.first.cend()), curve.second};
}

} // namespace

MeasurementListModel::MeasurementListModel(const QString &table,
                                           const QSqlDatabase &db,
                                           QObject *parent)
    : QSqlQueryModel(parent)
    , m_table(table)
    , m_db(db)
{
    reload();
}

void MeasurementListModel::reload()
{
    m_impulseStartCache.clear();
    m_curveCache.clear();
    m_metaCache.clear();
    setQuery(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(m_table), m_db);
    while (canFetchMore())
        fetchMore();
}

int MeasurementListModel::idOfRow(int row) const
{
    return data(index(row, 0), Qt::DisplayRole).toInt();
}

QVariant MeasurementListModel::data(const QModelIndex &index, int role) const
{
    if (role == CurveRole && index.isValid())
        return QVariant::fromValue(curveForId(idOfRow(index.row())));
    if (role == IdRole && index.isValid())
        return this->index(index.row(), 0).data(Qt::DisplayRole);
    return QSqlQueryModel::data(index, role);
}

int MeasurementListModel::addMeasurement_(const QString &name, const Lzk::ComplexCurve &curve)
{
    const Lzk::SamplingMetaData &meta = curve.second;
    if (!Lzk::isStorableCurveSize(meta.n))
        throw Lzk::IllegalCurveSize(meta.n);
    const double offsetMs = Lzk::impulseCentreFromComplexCurve_ms(curve);
    const QByteArray image = encodeOneChannel(
        std::vector<std::complex<float>>(curve.first.cbegin(), curve.first.cend()), meta);
    const int id
        = addMeasurementInternal(name, image, offsetMs, DefaultVoltage, DefaultMicDistance);
    reload();
    return id;
}

int MeasurementListModel::addMeasurementInternal(
    const QString &name, const QByteArray &spk, double offsetMs, double voltage, double micDistance)
{
    QSqlRecord rec;
    const auto add = [&rec](const QString &field, QMetaType type, const QVariant &value) {
        QSqlField f(field, type);
        f.setValue(value);
        rec.append(f);
    };
    add(QStringLiteral("name"), QMetaType(QMetaType::QString), name);
    add(QStringLiteral("spk"), QMetaType(QMetaType::QByteArray), spk);
    add(QStringLiteral("offset_ms"), QMetaType(QMetaType::Double), offsetMs);
    add(QStringLiteral("measurement_voltage"), QMetaType(QMetaType::Double), voltage);
    add(QStringLiteral("measurement_mic_distance"), QMetaType(QMetaType::Double), micDistance);
    return ApoHelper::insertRecord(m_db, rec, m_table);
}

int MeasurementListModel::importSpkInternal(const QString &name, const QByteArray &image)
{
    Lzk::SpkReader reader(streamOf(image));
    const Lzk::SamplingMetaData meta = reader.meta();
    if (!Lzk::isStorableCurveSize(meta.n))
        throw Lzk::IllegalCurveSize(meta.n);
    std::vector<std::vector<std::complex<float>>> channels;
    for (int k = 0; k < reader.channels(); ++k)
        channels.push_back(reader.readNextChannel());

    // All channels or none: a failed insert rolls back the rows of earlier channels.
    const bool ownTransaction = channels.size() > 1 && m_db.transaction();
    int lastId = -1;
    try {
        for (size_t k = 0; k < channels.size(); ++k) {
            const Lzk::ComplexCurve curve{
                QList<std::complex<float>>(channels[k].cbegin(), channels[k].cend()), meta};
            const double offsetMs = Lzk::impulseCentreFromComplexCurve_ms(curve);
            qCDebug(lcProjectDb).nospace()
                << "Importing measurement " << name << " Ch. " << k + 1
                << " , n_samples: " << meta.n << " , sampling rate: " << meta.f
                << " , offset: " << offsetMs << " ms";
            const bool single = channels.size() < 2;
            const QByteArray blob = single ? image : encodeOneChannel(channels[k], meta);
            const QString rowName
                = single ? name : QStringLiteral("%1 (Ch. %2)").arg(name).arg(k + 1);
            lastId = addMeasurementInternal(
                rowName, blob, offsetMs, DefaultVoltage, DefaultMicDistance);
        }
        if (ownTransaction && !m_db.commit())
            throw Lzk::DbTransactionFailed(m_db.lastError().text());
    } catch (...) {
        if (ownTransaction)
            m_db.rollback();
        throw;
    }
    return lastId;
}

int MeasurementListModel::importMeasurementFromSpkFile_(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    static const QRegularExpression suffix(QStringLiteral("\\.spk$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString name = QFileInfo(path).fileName().remove(suffix);
    const int id = importSpkInternal(name, bytes);
    reload();
    return id;
}

int MeasurementListModel::importMeasurementFromDb_(const QSqlDatabase &source,
                                                   int id,
                                                   int fileVersion)
{
    QString columns = QStringLiteral("name, spk, offset_ms");
    if (fileVersion >= 3)
        columns += QStringLiteral(", measurement_voltage");
    if (fileVersion >= 9)
        columns += QStringLiteral(", measurement_mic_distance");
    QSqlQuery query(source);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(columns, m_table));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qCWarning(lcProjectDb).noquote() << "Couldn't import spk from database.";
        return -1;
    }
    const QSqlRecord rec = query.record();
    const double voltage = rec.indexOf(QStringLiteral("measurement_voltage")) >= 0
                               ? query.value(QStringLiteral("measurement_voltage")).toDouble()
                               : DefaultVoltage;
    const double distance = rec.indexOf(QStringLiteral("measurement_mic_distance")) >= 0
                                ? query.value(QStringLiteral("measurement_mic_distance")).toDouble()
                                : DefaultMicDistance;
    int newId = -1;
    try {
        newId = addMeasurementInternal(query.value(0).toString(),
                                       query.value(1).toByteArray(),
                                       query.value(2).toDouble(),
                                       voltage,
                                       distance);
    } catch (const Lzk::DbTransactionFailed &e) {
        qCCritical(lcProjectDb).noquote() << "importMeasurementFromDb failed:" << e.message();
    }
    reload();
    return newId;
}

void MeasurementListModel::removeMeasurementById(int id)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id=?").arg(m_table));
    query.addBindValue(id);
    if (!query.exec())
        qCCritical(lcProjectDb).noquote() << "DELETE query failed for id" << id;
    reload();
}

int MeasurementListModel::rowById(int id) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (idOfRow(row) == id)
            return row;
    }
    return -1;
}

QString MeasurementListModel::nameById(int id) const
{
    const int row = rowById(id);
    return row < 0 ? QString() : data(index(row, 1), Qt::DisplayRole).toString();
}

Lzk::ComplexCurve MeasurementListModel::curveForId(int id) const
{
    return toQList(curveStdForId(id));
}

Lzk::ComplexCurveStd MeasurementListModel::curveStdForId(int id) const
{
    auto it = m_curveCache.constFind(id);
    if (it != m_curveCache.constEnd())
        return *it;
    // A broken or missing curve reads as this placeholder until the next reload.
    it = m_curveCache.insert(id, {{}, Lzk::SamplingMetaData(48000.0, 0)});
    const QByteArray blob = fetchBytesForId(id);
    if (!blob.isEmpty()) {
        try {
            m_curveCache[id] = parseCurve(blob);
        } catch (const std::exception &e) {
            qCCritical(lcProjectDb).noquote()
                << "Failed reading curve for id" << id << ":" << e.what();
        }
    }
    return m_curveCache.value(id);
}

QByteArray MeasurementListModel::fetchBytesForId(int id) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT spk FROM %1 WHERE id=?").arg(m_table));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qCCritical(lcProjectDb).noquote() << "Couldn't retrieve spk from database.";
        return {};
    }
    return query.value(0).toByteArray();
}

double MeasurementListModel::readDoubleColumn(const QString &column, int id) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(column, m_table));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qCCritical(lcProjectDb).noquote() << "Couldn't retrieve" << column << "from db rowId" << id;
        return 0.0;
    }
    return query.value(0).toDouble();
}

double MeasurementListModel::computedDelayForId(int id) const
{
    return readDoubleColumn(QStringLiteral("offset_ms"), id);
}

double MeasurementListModel::measurementVoltageForId(int id) const
{
    return readDoubleColumn(QStringLiteral("measurement_voltage"), id);
}

std::optional<double> MeasurementListModel::measurementMicDistanceForId(int id) const
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("SELECT measurement_mic_distance FROM %1 WHERE id=?").arg(m_table));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        qCCritical(lcProjectDb).noquote()
            << "Couldn't retrieve measurement_mic_distance from db rowId" << id;
        return std::nullopt;
    }
    if (query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toDouble();
}

void MeasurementListModel::setMeasurementVoltageForId(int id, double value)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE %1 SET measurement_voltage=? WHERE id=?").arg(m_table));
    query.addBindValue(value);
    query.addBindValue(id);
    if (query.exec())
        emit measurementVoltageChanged(id, value);
    else
        qCCritical(lcProjectDb).noquote() << "Failed setting measurement voltage" << id << value;
}

void MeasurementListModel::setMeasurementMicDistanceForId(int id, double value)
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("UPDATE %1 SET measurement_mic_distance=? WHERE id=?").arg(m_table));
    query.addBindValue(value);
    query.addBindValue(id);
    if (query.exec())
        emit measurementMicDistanceChanged(id, value);
    else
        qCCritical(lcProjectDb).noquote() << "Failed setting mic distance" << id << value;
}

double MeasurementListModel::computedImpulseStartForId(int id) const
{
    auto it = m_impulseStartCache.constFind(id);
    if (it != m_impulseStartCache.constEnd())
        return *it;
    double startMs = 0.0;
    try {
        startMs = Lzk::impulseStartFromComplexCurve_ms(curveForId(id));
    } catch (const std::exception &e) {
        // A missing or broken curve reads as the empty placeholder, which has no impulse.
        qCCritical(lcProjectDb).noquote()
            << "Failed computing impulse start for id" << id << ":" << e.what();
    }
    return *m_impulseStartCache.insert(id, startMs);
}

bool MeasurementListModel::supplementMicDistancesIfNull(const QHash<int, double> &distances)
{
    bool written = false;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const int id = idOfRow(row);
        if (measurementMicDistanceForId(id))
            continue;
        setMeasurementMicDistanceForId(id, distances.value(id, DefaultMicDistance));
        written = true;
    }
    return written;
}

bool MeasurementListModel::areAllCurvesValid() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, spk FROM %1;").arg(m_table))) {
        qCDebug(lcProjectDb).noquote()
            << "Found broken curve in" << m_table << ":" << query.lastError().text();
        return false;
    }
    while (query.next()) {
        const int id = query.value(0).toInt();
        try {
            m_curveCache.insert(id, parseCurve(query.value(1).toByteArray()));
        } catch (const std::exception &e) {
            qCDebug(lcProjectDb).noquote() << "Found broken curve in" << m_table << ":" << e.what();
            return false;
        }
    }
    return true;
}

namespace {

using TextField = QString MeasurementListModel::SsdMetaData::*;
using NumberField = std::optional<double> MeasurementListModel::SsdMetaData::*;

const std::pair<const char *, TextField> TextKeys[] = {
    {"Filetype", &MeasurementListModel::SsdMetaData::fileType},
    {"AmplifierPower", &MeasurementListModel::SsdMetaData::amplifierPower},
    {"VerticalAxisDirection", &MeasurementListModel::SsdMetaData::verticalAxisDirection},
    {"Brand", &MeasurementListModel::SsdMetaData::brand},
    {"Model", &MeasurementListModel::SsdMetaData::model},
    {"SerialNumber", &MeasurementListModel::SsdMetaData::serialNumber},
    {"OperatorFirstName", &MeasurementListModel::SsdMetaData::operatorFirstName},
    {"OperatorLastName", &MeasurementListModel::SsdMetaData::operatorLastName},
    {"Date", &MeasurementListModel::SsdMetaData::date},
    {"Comment", &MeasurementListModel::SsdMetaData::comment},
};

const std::pair<const char *, NumberField> NumberKeys[] = {
    {"acousticCenterToGrille", &MeasurementListModel::SsdMetaData::acousticCenterToGrille},
    {"grilleToMicrophone", &MeasurementListModel::SsdMetaData::grilleToMicrophone},
    {"Temperature", &MeasurementListModel::SsdMetaData::temperature},
};

} // namespace

MeasurementListModel::SsdMetaData MeasurementListModel::metadataForId(int id) const
{
    const auto cached = m_metaCache.constFind(id);
    if (cached != m_metaCache.constEnd())
        return *cached;

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT metadata FROM %1 WHERE id=?").arg(m_table));
    query.addBindValue(id);
    QString json;
    if (query.exec() && query.next())
        json = query.value(0).toString();
    else
        qCCritical(lcProjectDb).noquote() << "Couldn't retrieve metadata from db rowId" << id;

    SsdMetaData meta;
    const int row = rowById(id);
    if (row >= 0)
        meta.name = data(index(row, 1), Qt::DisplayRole).toString();
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const auto &[key, field] : TextKeys)
        meta.*field = object.value(QLatin1String(key)).toString();
    for (const auto &[key, field] : NumberKeys) {
        if (object.contains(QLatin1String(key)))
            meta.*field = object.value(QLatin1String(key)).toDouble();
    }
    return *m_metaCache.insert(id, meta);
}

void MeasurementListModel::setMetadataForId(int id, const SsdMetaData &meta)
{
    m_metaCache.insert(id, meta);
    QJsonObject object;
    for (const auto &[key, field] : TextKeys)
        object.insert(QLatin1String(key), meta.*field);
    for (const auto &[key, field] : NumberKeys) {
        if (meta.*field)
            object.insert(QLatin1String(key), *(meta.*field));
    }
    const QJsonDocument document(object);

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE %1 SET name=?, metadata=? WHERE id=?").arg(m_table));
    query.addBindValue(meta.name);
    query.addBindValue(document.toJson(QJsonDocument::Compact));
    query.addBindValue(id);
    if (query.exec()) {
        reload();
        return;
    }
    qCCritical(lcProjectDb).noquote()
        << "Failed setting metadata" << id << QString::fromUtf8(document.toJson());
}

int MeasurementListModel::findOrAddMeasurement(const Lzk::ComplexCurve &curve,
                                               const SsdMetaData &meta,
                                               double micDistance)
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const int id = idOfRow(row);
        if (id <= 0 || metadataForId(id) != meta)
            continue;
        if (curveForId(id) == curve)
            return id;
    }
    const int id = addMeasurement_(meta.name, curve);
    setMetadataForId(id, meta);
    setMeasurementMicDistanceForId(id, micDistance);
    return id;
}

} // namespace Lzl
