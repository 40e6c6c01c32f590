#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/presetxmlreader.h>
#include <base/presettree/presetxmlwriter.h>

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <memory>
#include <random>

using namespace Lzk;

namespace {

constexpr int nOutputs = 6;
constexpr int nTaps = 16384;

std::unique_ptr<PresetDescription> zprDescription()
{
    PresetDescriptionXmlReader reader;
    reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
    auto description = std::make_unique<PresetDescription>(nullptr);
    reader.readDescription(QStringLiteral(":/zkx/dsp.zkx"), description.get());
    return description;
}

// A ZPR developer preset with a full-length FIR on each of its six outputs.
std::unique_ptr<DPreset> presetWithFirs(const PresetDescription *description)
{
    auto preset = std::make_unique<DPreset>(description);
    preset->setPresetTypeId(PresetTypeId{6500});
    preset->setNChildren({"device"}, "output", nOutputs);
    std::mt19937 rng(5);
    std::normal_distribution<float> tap(0.0f, 0.05f);
    for (int o = 0; o < nOutputs; ++o) {
        QList<float> fir(nTaps);
        for (float &x : fir)
            x = tap(rng);
        preset->writeValue({"device", "output", o, "fir"}, QVariant::fromValue(fir), false);
    }
    return preset;
}

void BM_PresetXmlWriter_presetToXml(benchmark::State &state)
{
    const auto description = zprDescription();
    const auto preset = presetWithFirs(description.get());
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray xml = PresetXmlWriter::presetToXml(preset.get());
        bytes += xml.size();
        benchmark::DoNotOptimize(xml.constData());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_PresetXmlReader_readPreset(benchmark::State &state)
{
    const auto description = zprDescription();
    QByteArray xml = PresetXmlWriter::presetToXml(presetWithFirs(description.get()).get());
    DPreset target(description.get());
    for (auto _ : state) {
        QBuffer buffer(&xml);
        PresetXmlReader reader(&buffer);
        if (!reader.readPreset(&target))
            state.SkipWithError("preset not read");
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PresetXmlWriter_presetToXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetXmlReader_readPreset)->Unit(benchmark::kMillisecond);
