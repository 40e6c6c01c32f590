#include "benchsupport.h"

#include <base/presettree/dpreset.h>
#include <domain/projectdb/padddbmanager.h>
#include <domain/projectdb/paddpresetlistsqlmodel.h>
#include <domain/projectdb/paddprojectsettings.h>

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

constexpr Lzk::PresetTypeId PaddBenchPresetType{6500};

// One exported library of `presets` presets, named after its index.
QString writeLibrary(const QTemporaryDir &dir, int index, int presets)
{
    const auto library = Lzl::PaddDbManager::makeTemporaryPaddManager(&shippedRepo());
    Lzl::PaddProjectSettings *settings = library->paddProjectSettings();
    settings->set(QStringLiteral("lib_id"), QStringLiteral("lib%1").arg(index));
    settings->set(QStringLiteral("lib_name"), QStringLiteral("Library %1").arg(index));
    settings->set(QStringLiteral("vendor_id"), 7);
    const auto preset = shippedRepo().createEmptyPresetUP(PaddBenchPresetType);
    Lzl::PaddPresetListSqlModel *model = library->paddPresetListModel();
    for (int p = 0; p < presets; ++p) {
        model->addNewRow();
        model->savePresetToNewRow(QStringLiteral("Amp %1").arg(p), preset.get(), {}, {});
    }
    library->reloadModels();
    const QString path = dir.filePath(QStringLiteral("lib%1.padd").arg(index));
    library->exportPadd(path);
    return path;
}

} // namespace

// What the library window runs over every file of the library folder: open, check the
// schema, the signature and every preset row.
void BM_PaddDbManager_verifyFile(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < state.range(0); ++i)
        files.append(writeLibrary(dir, i, int(state.range(1))));
    for (auto _ : state) {
        for (const QString &file : std::as_const(files)) {
            const auto result = Lzl::PaddDbManager::verifyFile(&shippedRepo(), file);
            if (result.state != Lzl::PaddDbManager::Okay)
                state.SkipWithError("library does not verify");
            benchmark::DoNotOptimize(result.presetCount);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PaddDbManager_verifyFile)->Args({20, 50})->Unit(benchmark::kMillisecond);
