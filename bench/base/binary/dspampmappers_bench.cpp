#include <base/binary/daglobal/daglobalmapper.h>
#include <base/binary/daxover/daxovermapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace Lzk;

namespace {

std::unique_ptr<PresetDescription> shippedDescription(const QString &fileName)
{
    PresetDescriptionXmlReader reader;
    reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
    auto description = std::make_unique<PresetDescription>(nullptr);
    reader.readDescription(QStringLiteral(":/zkx/") + fileName, description.get());
    return description;
}

void addEqs(TreeItem &parent, int n)
{
    for (int k = 0; k < n; ++k) {
        TreeItem &eq = *parent.createChild(u"eq");
        eq.setChildData(u"frequency", 50.0 * (k + 1));
        eq.setChildData(u"active", true);
    }
}

// Six outputs sharing the largest FIR area the image allows, each with EQs and two active
// crossover filters, whose sections are designed on every write.
std::unique_ptr<DPreset> fullCrossover(const PresetDescription *description)
{
    constexpr int nOutputs = 6;
    constexpr int nTaps = 65535 / nOutputs;
    auto preset = std::make_unique<DPreset>(description);
    preset->setPresetTypeId(PresetTypeId{4000});
    preset->setNChildren({"device"}, "output", nOutputs);
    std::mt19937 rng(11);
    std::normal_distribution<float> tap(0.0f, 0.05f);
    for (int o = 0; o < nOutputs; ++o) {
        TreeItem &output = *preset->deviceItem()->child(u"output", o);
        QList<float> fir(nTaps);
        for (float &x : fir)
            x = tap(rng);
        output.setChildData(u"fir", QVariant::fromValue(fir));
        addEqs(output, 16);
        for (const int type : {0, 1}) {
            TreeItem &filter = *output.createChild(u"filter");
            filter.setChildData(u"filtertype", type);
            filter.setChildData(u"characteristic", 3);
            filter.setChildData(u"order", QStringLiteral("8"));
            filter.setChildData(u"active", true);
        }
    }
    return preset;
}

// Ten channels with all their EQs.
std::unique_ptr<DPreset> fullGlobal(const PresetDescription *description)
{
    auto preset = std::make_unique<DPreset>(description);
    preset->setPresetTypeId(PresetTypeId{4001});
    preset->setNChildren({"device"}, "output", 10);
    preset->setNChildren({"device"}, "input", 10);
    for (int i = 0; i < 10; ++i)
        addEqs(*preset->deviceItem()->child(u"input", i), 24);
    return preset;
}

void BM_DAXoverPresetBinaryFileMapper_binaryFromPreset(benchmark::State &state)
{
    const auto description = shippedDescription(QStringLiteral("dsp_amp_xover.zkx"));
    const auto preset = fullCrossover(description.get());
    const DAXoverBin::PresetBinaryFileMapper mapper(description.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.binaryFromPreset(*preset));
}

void BM_DAXoverPresetBinaryFileMapper_presetFromBinary(benchmark::State &state)
{
    const auto description = shippedDescription(QStringLiteral("dsp_amp_xover.zkx"));
    const DAXoverBin::PresetBinaryFileMapper mapper(description.get());
    const QByteArray image = mapper.binaryFromPreset(*fullCrossover(description.get()));
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.presetFromBinary(image));
}

void BM_DAGlobalPresetBinaryFileMapper_binaryFromPreset(benchmark::State &state)
{
    const auto description = shippedDescription(QStringLiteral("dsp_amp_global.zkx"));
    const auto preset = fullGlobal(description.get());
    const DAGlobalBin::PresetBinaryFileMapper mapper(description.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.binaryFromPreset(*preset));
}

void BM_DAGlobalPresetBinaryFileMapper_presetFromBinary(benchmark::State &state)
{
    const auto description = shippedDescription(QStringLiteral("dsp_amp_global.zkx"));
    const DAGlobalBin::PresetBinaryFileMapper mapper(description.get());
    const QByteArray image = mapper.binaryFromPreset(*fullGlobal(description.get()));
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.presetFromBinary(image));
}

} // namespace

BENCHMARK(BM_DAXoverPresetBinaryFileMapper_binaryFromPreset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DAXoverPresetBinaryFileMapper_presetFromBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DAGlobalPresetBinaryFileMapper_binaryFromPreset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DAGlobalPresetBinaryFileMapper_presetFromBinary)->Unit(benchmark::kMillisecond);
