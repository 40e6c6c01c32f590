#include <base/binary/zpr/zprpresetmapper.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace Lzk;

namespace {

constexpr int nInputs = 8;
constexpr int nOutputs = 6;
constexpr int nTaps = 8192; // six of them stay inside the image's 65535 coefficients

std::unique_ptr<PresetDescription> zprDescription()
{
    PresetDescriptionXmlReader reader;
    reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
    auto description = std::make_unique<PresetDescription>(nullptr);
    reader.readDescription(QStringLiteral(":/zkx/dsp.zkx"), description.get());
    return description;
}

void addEqs(TreeItem *parent, int n)
{
    for (int i = 0; i < n; ++i) {
        TreeItem *eq = parent->createChild(u"eq");
        eq->setChildData(u"frequency", 50.0 * (i + 1));
        eq->setChildData(u"gain", -3.0);
        eq->setChildData(u"active", true);
        eq->setChildData(u"is-special", i < 2);
    }
}

// A module preset filled to what the image holds: every input and output, all EQs, three
// filters and a long FIR per output.
std::unique_ptr<DPreset> fullPreset(const PresetDescription *description)
{
    auto preset = std::make_unique<DPreset>(description);
    preset->setPresetTypeId(PresetTypeId{6500});
    preset->setNChildren({"device"}, "input", nInputs);
    preset->setNChildren({"device"}, "output", nOutputs);
    preset->setNChildren({"device"}, "hardwareoutput", nOutputs);
    std::mt19937 rng(5);
    std::normal_distribution<float> tap(0.0f, 0.05f);
    TreeItem *device = preset->deviceItem();
    for (int i = 0; i < nInputs; ++i)
        addEqs(device->child(u"input", i), 20);
    for (int o = 0; o < nOutputs; ++o) {
        TreeItem *output = device->child(u"output", o);
        addEqs(output, 20);
        for (int f = 0; f < 3; ++f) {
            TreeItem *filter = output->createChild(u"filter");
            filter->setChildData(u"active", true);
            filter->setChildData(u"order", 4);
            filter->setChildData(u"characteristic", 2);
            filter->setChildData(u"is-special", f == 0);
        }
        QList<float> fir(nTaps);
        for (float &x : fir)
            x = tap(rng);
        output->setChildData(u"fir", QVariant::fromValue(fir));
    }
    return preset;
}

// A device upload converts the preset first; this is the time it waits.
void BM_PresetBinaryFileMapper_binaryFromPreset(benchmark::State &state)
{
    const auto description = zprDescription();
    const auto preset = fullPreset(description.get());
    const ZprBin::PresetBinaryFileMapper mapper(description.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.binaryFromPreset(*preset));
}

void BM_PresetBinaryFileMapper_presetFromBinary(benchmark::State &state)
{
    const auto description = zprDescription();
    const ZprBin::PresetBinaryFileMapper mapper(description.get());
    const QByteArray image = mapper.binaryFromPreset(*fullPreset(description.get()));
    for (auto _ : state)
        benchmark::DoNotOptimize(mapper.presetFromBinary(image));
}

} // namespace

BENCHMARK(BM_PresetBinaryFileMapper_binaryFromPreset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresetBinaryFileMapper_presetFromBinary)->Unit(benchmark::kMicrosecond);
