#include "benchsupport.h"

#include <base/dsp/files/spkwriter.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlwriter.h>
#include <domain/config/dcruniversal.h>
#include <domain/projectdb/dbhelpers.h>
#include <domain/projectdb/measurementlistmodel.h>
#include <domain/projectdb/projectschema.h>
#include <domain/projectdb/projectsettings.h>
#include <domain/projectdb/zprppresetlistsqlmodel.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <random>
#include <sstream>

namespace {

constexpr Lzk::PresetTypeId ZprPresetType{6500};

QByteArray spkImage(std::uint64_t points, std::mt19937 &random)
{
    std::normal_distribution<float> noise(0.0f, 0.1f);
    const Lzk::SamplingMetaData meta(96000.0, points);
    auto stream = std::make_shared<std::ostringstream>();
    Lzk::SpkWriter writer(stream, meta, 1);
    std::vector<std::complex<float>> values(points);
    for (auto &value : values)
        value = {1.0f + noise(random), noise(random)};
    writer.write(values);
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A connection that is closed and removed when it goes.
class Connection
{
public:
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("bench_%1").arg(s_counter++))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    static inline int s_counter = 0;
};

void insertPresets(const QSqlDatabase &db, int count, bool withPos)
{
    const QByteArray xml = Lzl::encryptXml(
        Lzk::PresetXmlWriter::presetToXml(shippedRepo().createEmptyPresetUP(ZprPresetType).get()));
    QSqlQuery query(db);
    query.prepare(withPos ? QStringLiteral("INSERT INTO presets (name, xml, pos) VALUES (?, ?, ?)")
                          : QStringLiteral("INSERT INTO presets (name, xml) VALUES (?, ?)"));
    for (int i = 0; i < count; ++i) {
        query.addBindValue(QStringLiteral("Preset %1").arg(i));
        query.addBindValue(xml);
        if (withPos)
            query.addBindValue(i);
        query.exec();
    }
}

// Opening a version-3 working project and bringing it to the current version.
void BM_ProjectSchema_openAndMigrateV3(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("v3.db"));
    {
        Connection connection(templatePath);
        QSqlDatabase db = connection.db();
        QSqlQuery query(db);
        db.transaction();
        query.exec(QStringLiteral("CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT "
                                  "NULL, xml TEXT NOT NULL, pos INTEGER)"));
        for (const char *table : {"measurements", "extra_measurements"})
            query.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT NOT "
                                      "NULL, spk BLOB NOT NULL, offset_ms REAL NOT NULL, "
                                      "measurement_voltage REAL NOT NULL DEFAULT 2.83)")
                           .arg(QLatin1String(table)));
        query.exec(QStringLiteral("CREATE TABLE project_settings (id INTEGER PRIMARY KEY, "
                                  "file_version INTEGER NOT NULL, device_type_id INTEGER NOT NULL, "
                                  "spl_range_lo REAL NOT NULL, spl_range_hi REAL NOT NULL, "
                                  "group_delay_range_lo REAL NOT NULL, group_delay_range_hi REAL "
                                  "NOT NULL, device_configuration TEXT)"));
        query.exec(
            QStringLiteral("INSERT INTO project_settings VALUES (1, 3, 0, 60, 120, 0, 10, '')"));
        insertPresets(db, int(state.range(0)), true);
        std::mt19937 random(7);
        query.prepare(
            QStringLiteral("INSERT INTO measurements (name, spk, offset_ms) VALUES (?, ?, 0)"));
        for (int i = 0; i < state.range(1); ++i) {
            query.addBindValue(QStringLiteral("M%1").arg(i));
            query.addBindValue(spkImage(8193, random));
            query.exec();
        }
        db.commit();
    }
    const QString path = dir.filePath(QStringLiteral("work.db"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(templatePath, path);
        state.ResumeTiming();
        Connection connection(path);
        Lzl::applyConnectionPragmas(connection.db(), false, false);
        Lzl::ProjectSchema::createSchemaIfNecessary(connection.db());
        Lzl::ProjectSettings settings(connection.db());
        benchmark::DoNotOptimize(Lzl::ProjectSchema::performSchemaUpdateIfNecessary(
            connection.db(), &settings, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}

// Loading the preset list: decrypting and parsing every stored preset.
void BM_ZprpPresetListSqlModel_select(benchmark::State &state)
{
    QTemporaryDir dir;
    Connection connection(dir.filePath(QStringLiteral("presets.db")));
    Lzl::ProjectSchema::createSchemaIfNecessary(connection.db());
    connection.db().transaction();
    insertPresets(connection.db(), int(state.range(0)), true);
    connection.db().commit();
    Lzl::ZprpPresetListSqlModel model(
        QStringLiteral("presets"), &shippedRepo(), nullptr, nullptr, connection.db());
    for (auto _ : state)
        benchmark::DoNotOptimize(model.select());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The check of a project file: parsing every stored curve.
void BM_MeasurementListModel_areAllCurvesValid(benchmark::State &state)
{
    QTemporaryDir dir;
    Connection connection(dir.filePath(QStringLiteral("curves.db")));
    Lzl::ProjectSchema::createSchemaIfNecessary(connection.db());
    Lzl::MeasurementListModel model(QStringLiteral("measurements"), connection.db());
    std::mt19937 random(11);
    connection.db().transaction();
    for (int i = 0; i < state.range(0); ++i)
        model.addMeasurementInternal(QStringLiteral("M%1").arg(i),
                                     spkImage(std::uint64_t(state.range(1)), random),
                                     0,
                                     2.83,
                                     4.0);
    connection.db().commit();
    for (auto _ : state) {
        model.reload();
        benchmark::DoNotOptimize(model.areAllCurvesValid());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ProjectSchema_openAndMigrateV3)->Args({1000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZprpPresetListSqlModel_select)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasurementListModel_areAllCurvesValid)
    ->Args({200, 16385})
    ->Unit(benchmark::kMillisecond);
