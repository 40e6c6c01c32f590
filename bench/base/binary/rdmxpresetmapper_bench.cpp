#include <base/binary/rdmx/rdmxpresetmapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<Lzk::PresetDescription> rdmxDescription()
{
    Lzk::PresetDescriptionXmlReader reader;
    reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
    auto description = std::make_unique<Lzk::PresetDescription>(nullptr);
    reader.readDescription(QStringLiteral(":/zkx/rdmx.zkx"), description.get());
    return description;
}

// A processor preset of `nOutputs` outputs with a 512-tap FIR and two EQs each.
std::unique_ptr<Lzk::DPreset> makePreset(const Lzk::PresetDescription *description, int nOutputs)
{
    auto preset = std::make_unique<Lzk::DPreset>(description);
    preset->setPresetTypeId(Lzk::PresetTypeId{252});
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
    QList<float> taps(512);
    for (qsizetype i = 0; i < taps.size(); ++i)
        taps[i] = 1.0f / float(i + 1);
    for (int i = 0; i < nOutputs; ++i) {
        Lzk::TreeItem *output = preset->deviceItem()->child(u"output", i);
        output->setChildData(u"fir", QVariant::fromValue(taps));
        for (int k = 0; k < 2; ++k)
            output->createChild(u"eq")->setChildData(u"active", true);
    }
    return preset;
}

void BM_RdmxPresetMapper_binaryFromPreset(benchmark::State &state)
{
    const auto description = rdmxDescription();
    const auto preset = makePreset(description.get(), int(state.range(0)));
    const RdmxBin::PresetBinaryFileMapper mapper(description.get());
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray image = mapper.binaryFromPreset(*preset);
        bytes = image.size();
        benchmark::DoNotOptimize(image.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_RdmxPresetMapper_presetFromBinary(benchmark::State &state)
{
    const auto description = rdmxDescription();
    const RdmxBin::PresetBinaryFileMapper mapper(description.get());
    const QByteArray image
        = mapper.binaryFromPreset(*makePreset(description.get(), int(state.range(0))));
    for (auto _ : state) {
        const auto preset = mapper.presetFromBinary(image);
        benchmark::DoNotOptimize(preset.get());
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}

} // namespace

BENCHMARK(BM_RdmxPresetMapper_binaryFromPreset)->Arg(8);
BENCHMARK(BM_RdmxPresetMapper_presetFromBinary)->Arg(8);
