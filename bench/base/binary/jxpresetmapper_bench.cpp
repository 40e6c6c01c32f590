#include <base/binary/jx/jxpresetmapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>

#include <benchmark/benchmark.h>

namespace {

const Lzk::PresetDescription &jxDescription()
{
    static const auto description = [] {
        Lzk::PresetDescriptionXmlReader reader;
        reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
        auto d = std::make_unique<Lzk::PresetDescription>(nullptr);
        reader.readDescription(QStringLiteral(":/zkx/jx.zkx"), d.get());
        return d;
    }();
    return *description;
}

// A preset of range(0) outputs with full FIRs, as a beam loudspeaker's component sends it.
std::unique_ptr<Lzk::DPreset> jxPreset(int nOutputs)
{
    auto preset = std::make_unique<Lzk::DPreset>(&jxDescription());
    preset->setPresetTypeId(Lzk::PresetTypeId{251});
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
    const QList<float> fir(512, 0.25f);
    for (Lzk::TreeItem *output : preset->deviceItem()->childrenByXmlTag(u"output"))
        output->setChildData(u"fir", QVariant::fromValue(fir));
    return preset;
}

void BM_JxPresetBinaryFileMapper_binaryFromPreset(benchmark::State &state)
{
    const JxBin::PresetBinaryFileMapper mapper(&jxDescription());
    const auto preset = jxPreset(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray image = mapper.binaryFromPreset(*preset);
        bytes += image.size();
        benchmark::DoNotOptimize(image.constData());
    }
    state.SetBytesProcessed(bytes);
}

void BM_JxPresetBinaryFileMapper_presetFromBinary(benchmark::State &state)
{
    const JxBin::PresetBinaryFileMapper mapper(&jxDescription());
    const QByteArray image = mapper.binaryFromPreset(*jxPreset(int(state.range(0))));
    for (auto _ : state) {
        const auto preset = mapper.presetFromBinary(image);
        benchmark::DoNotOptimize(preset.get());
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}

} // namespace

BENCHMARK(BM_JxPresetBinaryFileMapper_binaryFromPreset)->Arg(8);
BENCHMARK(BM_JxPresetBinaryFileMapper_presetFromBinary)->Arg(8);
