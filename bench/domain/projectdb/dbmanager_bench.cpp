#include "benchsupport.h"

#include <base/dsp/files/spkwriter.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlwriter.h>
#include <domain/config/dcruniversal.h>
#include <domain/projectdb/dbhelpers.h>
#include <domain/projectdb/dbmanager.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <random>
#include <sstream>

namespace {

constexpr Lzk::PresetTypeId ZprPresetType{6500};

QByteArray noiseSpk(std::mt19937 &random)
{
    std::normal_distribution<float> noise(0.0f, 0.1f);
    const Lzk::SamplingMetaData meta(96000.0, 16385);
    auto stream = std::make_shared<std::ostringstream>();
    Lzk::SpkWriter writer(stream, meta, 1);
    std::vector<std::complex<float>> values(meta.n);
    for (auto &value : values)
        value = {1.0f + noise(random), noise(random)};
    writer.write(values);
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A project file with the given presets and measurements, written by a temporary manager.
QString writeSampleProject(const QString &path, int presets, int measurements)
{
    const auto manager = Lzl::DbManager::makeTemporaryDbManager(&shippedRepo(), nullptr);
    QSqlDatabase db = manager->database();
    const QByteArray xml = Lzl::encryptXml(
        Lzk::PresetXmlWriter::presetToXml(shippedRepo().createEmptyPresetUP(ZprPresetType).get()));
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO presets (name, xml, pos) VALUES (?, ?, ?)"));
    for (int i = 0; i < presets; ++i) {
        query.addBindValue(QStringLiteral("Preset %1").arg(i));
        query.addBindValue(xml);
        query.addBindValue(i);
        query.exec();
    }
    std::mt19937 random(5);
    query.prepare(
        QStringLiteral("INSERT INTO measurements (name, spk, offset_ms) VALUES (?, ?, 0)"));
    for (int i = 0; i < measurements; ++i) {
        query.addBindValue(QStringLiteral("M%1").arg(i));
        query.addBindValue(noiseSpk(random));
        query.exec();
    }
    db.commit();
    manager->writeProject(path);
    return path;
}

void BM_DbManager_writeProject(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = writeSampleProject(
        dir.filePath(QStringLiteral("source.zprp")), int(state.range(0)), int(state.range(1)));
    const auto manager = Lzl::DbManager::makeTemporaryDbManager(&shippedRepo(), nullptr);
    manager->readProject(source);
    const QString target = dir.filePath(QStringLiteral("target.zprp"));
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->writeProject(target));
    state.SetBytesProcessed(state.iterations() * QFileInfo(target).size());
}

void BM_DbManager_readProject(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = writeSampleProject(
        dir.filePath(QStringLiteral("source.zprp")), int(state.range(0)), int(state.range(1)));
    const auto manager = Lzl::DbManager::makeTemporaryDbManager(&shippedRepo(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->readProject(source));
    state.SetBytesProcessed(state.iterations() * QFileInfo(source).size());
}

} // namespace

// Export with binary presets, then the check a reader runs on the written file.
void BM_DbManager_exportDddAndVerify(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source
        = writeSampleProject(dir.filePath(QStringLiteral("source.zprp")), int(state.range(0)), 0);
    const auto manager = Lzl::DbManager::makeTemporaryDbManager(&shippedRepo(), nullptr);
    manager->readProject(source);
    manager->reloadModels();
    const QString target = dir.filePath(QStringLiteral("export.ddd"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->exportDdd(target, true, true, Lzl::NoPresetHash));
        const auto ddd = Lzl::DbManager::makeReadonlyDbManager(&shippedRepo(), target);
        benchmark::DoNotOptimize(ddd->verifyDddSignature());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DbManager_writeProject)->Args({1000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbManager_readProject)->Args({1000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbManager_exportDddAndVerify)->Arg(500)->Unit(benchmark::kMillisecond);
