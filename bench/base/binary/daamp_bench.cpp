#include <base/binary/daamp/daamppresetbinaryfilemapper.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/tiaddr.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>

namespace {

std::unique_ptr<Lzk::PresetDescription> ampDescription()
{
    Lzk::PresetDescriptionXmlReader reader;
    reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
    auto description = std::make_unique<Lzk::PresetDescription>(nullptr);
    reader.readDescription(QStringLiteral(":/zkx/dsp_amp_amp.zkx"), description.get());
    return description;
}

// An amplifier definition of state.range(0) modes with four inputs and outputs each, every
// output with eight power characteristics.
std::unique_ptr<Lzk::DPreset> widePreset(const DAAmpBin::PresetBinaryFileMapper &mapper, int nModes)
{
    auto preset = mapper.createDevicePreset();
    preset->setPresetTypeId(Lzk::PresetTypes::DaAmp);
    preset->setNChildren(Lzk::TIAddr{"device"}, "operation-mode", nModes);
    preset->setNChildren(Lzk::TIAddr{"device"}, "power-supply", 2);
    for (int m = 0; m < nModes; ++m) {
        const Lzk::TIAddr mode{"device", "operation-mode", m};
        preset->setNChildren(mode, "input", 4);
        preset->setNChildren(mode, "output", 4);
        for (int o = 0; o < 4; ++o)
            preset->setNChildren(mode.child("output", o), "power-characteristic", 8);
    }
    return preset;
}

void BM_DAAmpPresetBinaryFileMapper_binaryFromPreset(benchmark::State &state)
{
    const auto description = ampDescription();
    const DAAmpBin::PresetBinaryFileMapper mapper(description.get());
    const auto preset = widePreset(mapper, int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray image = mapper.binaryFromPreset(*preset);
        bytes += image.size();
        benchmark::DoNotOptimize(image.constData());
    }
    state.SetBytesProcessed(bytes);
}

void BM_DAAmpPresetBinaryFileMapper_presetFromBinary(benchmark::State &state)
{
    const auto description = ampDescription();
    const DAAmpBin::PresetBinaryFileMapper mapper(description.get());
    const QByteArray image = mapper.binaryFromPreset(*widePreset(mapper, int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.presetFromBinary(image).get());
        // Replaced children go with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}

} // namespace

BENCHMARK(BM_DAAmpPresetBinaryFileMapper_binaryFromPreset)->Arg(4)->Arg(100);
BENCHMARK(BM_DAAmpPresetBinaryFileMapper_presetFromBinary)->Arg(4)->Arg(100);
