#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace Lzk;

namespace {

// A virtual matrix of up to 999 outputs with 24 EQ bands each: about 150,000 items at 999.
std::unique_ptr<PresetDescription> makeWideDescription()
{
    auto d = std::make_unique<PresetDescription>(nullptr);
    d->setRootTag("configuration");
    d->createTreeItemDescription("Configuration", "configuration", QMetaType::Void);
    d->createTreeItemDescription("Device", "device", QMetaType::Void);
    d->createTreeItemDescription("Input", "input", QMetaType::Void);
    d->createTreeItemDescription("Output", "output", QMetaType::Void);
    d->createTreeItemDescription("Eq", "eq", QMetaType::Void);
    TreeItemDescription *gain = d->createTreeItemDescription("Gain", "gain", QMetaType::Double);
    gain->setMinimum(-40);
    gain->setMaximum(15);
    gain->setTransformFactor(100);
    TreeItemDescription *delay = d->createTreeItemDescription("Delay", "delay", QMetaType::Double);
    delay->setMinimum(0);
    delay->setMaximum(1);
    delay->setTransformFactor(96000);
    TreeItemDescription *frequency
        = d->createTreeItemDescription("Frequency", "frequency", QMetaType::Double);
    frequency->setMinimum(20);
    frequency->setMaximum(20000);
    frequency->setDefaultValue(1000.0);
    TreeItemDescription *quality
        = d->createTreeItemDescription("Quality", "quality", QMetaType::Double);
    quality->setMinimum(0.1);
    quality->setMaximum(40);
    quality->setTransformFactor(1000);
    quality->setDefaultValue(0.7);
    QStringList eqTypes;
    for (int i = 0; i < 11; ++i)
        eqTypes.append(QStringLiteral("Type %1").arg(i));
    d->createTreeItemDescription("Eq type", "eqtype", TreeItemDescription::EnumerationType)
        ->setValueList(eqTypes, {});
    d->createTreeItemDescription("Active", "active", QMetaType::Bool);

    d->connectTreeItemProperties("configuration", "device", 1, 1);
    d->connectTreeItemProperties("device", "input", 1, 64);
    d->connectTreeItemProperties("device", "output", 1, 999);
    d->connectTreeItemProperties("output", "gain", 1, 1);
    d->connectTreeItemProperties("output", "delay", 1, 1);
    d->connectTreeItemProperties("output", "active", 1, 1);
    d->connectTreeItemProperties("output", "eq", 24, 24);
    for (const char *tag : {"gain", "frequency", "quality", "eqtype", "active"})
        d->connectTreeItemProperties("eq", tag, 1, 1);
    return d;
}

struct WidePreset
{
    explicit WidePreset(int outputs)
        : description(makeWideDescription())
        , preset(std::make_unique<DPreset>(description.get()))
    {
        preset->setNChildren(TIAddr{"device"}, "output", outputs);
    }

    std::unique_ptr<PresetDescription> description;
    std::unique_ptr<DPreset> preset;
};

int countItems(const TreeItem *item)
{
    int n = 1;
    for (const TreeItem *child : item->children())
        n += countItems(child);
    return n;
}

// Every edit and live change takes this road: clean, clamp, legality, device grid, signals.
void BM_DPreset_writeValue(benchmark::State &state)
{
    const int outputs = static_cast<int>(state.range(0));
    WidePreset wide(outputs);
    QObject listener;
    qint64 notifications = 0;
    QObject::connect(wide.preset.get(), &DPreset::valueChanged, &listener, [&](const TIAddr &) {
        ++notifications;
    });
    const TIAddr address{"device", "output", outputs - 1, "eq", 23, "gain"};
    const double values[] = {-3.5, 2.25};
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wide.preset->writeValue(address, values[k], true));
        k ^= 1;
    }
    if (notifications != state.iterations())
        state.SkipWithError("a write did not notify");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DPreset_writeValue)->Arg(999);

void BM_DPreset_readValueLastOutput(benchmark::State &state)
{
    const int outputs = static_cast<int>(state.range(0));
    WidePreset wide(outputs);
    const TIAddr address{"device", "output", outputs - 1, "eq", 23, "gain"};
    for (auto _ : state)
        benchmark::DoNotOptimize(wide.preset->readValue(address));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DPreset_readValueLastOutput)->Arg(999);

// Reads every output by index; items per second stay flat when the pass is linear.
void BM_DPreset_passOverOutputs(benchmark::State &state)
{
    const int outputs = static_cast<int>(state.range(0));
    WidePreset wide(outputs);
    QList<TIAddr> addresses;
    for (int i = 0; i < outputs; ++i)
        addresses.append(TIAddr{"device", "output", i, "gain"});
    for (auto _ : state) {
        for (const TIAddr &address : std::as_const(addresses))
            benchmark::DoNotOptimize(wide.preset->readValue(address));
    }
    state.SetItemsProcessed(state.iterations() * outputs);
}
BENCHMARK(BM_DPreset_passOverOutputs)->Arg(100)->Arg(250)->Arg(500)->Arg(999);

void BM_DPreset_clone(benchmark::State &state)
{
    const int outputs = static_cast<int>(state.range(0));
    WidePreset wide(outputs);
    const int items = countItems(wide.preset->rootItem());
    for (auto _ : state)
        benchmark::DoNotOptimize(wide.preset->clone());
    state.counters["items"] = items;
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_DPreset_clone)->Arg(999)->Unit(benchmark::kMillisecond);

} // namespace
