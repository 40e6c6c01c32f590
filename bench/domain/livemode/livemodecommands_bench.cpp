#include <base/device/devicedata.h>
#include <base/device/idtables.h>
#include <base/device/tdevicedata.h>
#include <base/presettree/dpreset.h>
#include <domain/config/dcruniversal.h>
#include <domain/livemode/livemodecommands.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

#include <benchmark/benchmark.h>

namespace {

using Lzk::TIAddr;

// Every step of a dragged EQ handle passes this test while live mode is on.
void BM_LiveMode_isLiveModeRelevantV(benchmark::State &state)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 130;
    const Lzk::DeviceData device(record);
    const TIAddr address{"device", "output", 3, "eq", 12, "frequency"};
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzl::isLiveModeRelevantV(address, device));
    state.SetItemsProcessed(state.iterations());
}

// A user-preset filter change: the filter design and one command per slot item, once per
// queued change after the live syncer's coalescing.
void BM_LiveMode_buildLiveModeCmdGroupV(benchmark::State &state)
{
    const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                 Lzl::DCRUniversal::shippedFnams());
    auto base = repo.createEmptyPresetUP(Lzk::PresetTypes::Zpr);
    const TIAddr out{"device", "output", 0};
    base->setNChildren(out, QStringLiteral("filter"), 1);
    base->writeValue(TIAddr{out, "is-special"}, true, false);
    base->writeValue(TIAddr{out, "filter", 0, "is-special"}, true, false);
    base->writeValue(TIAddr{out, "filter", 0, "max-order"}, 10, false);
    auto user = repo.createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
    Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get());
    Lzl::Pup::restoreDefaultValues(user.get(), base.get());
    auto context = std::make_shared<Lzl::UserPresetContext>();
    context->setBasePreset(base->clone());
    user->setContext(context);
    const TIAddr filter{out, "filter", 0};
    user->writeValue(TIAddr{filter, "characteristic"}, 2, false);
    user->writeValue(TIAddr{filter, "order"}, 8, false);
    user->writeValue(TIAddr{filter, "active"}, true, false);

    qint64 commands = 0;
    for (auto _ : state) {
        const auto group
            = Lzl::buildLiveModeCmdGroupV(TIAddr{filter, "frequency"}, user.get(), false);
        commands += group.first.size();
        benchmark::DoNotOptimize(group);
    }
    state.SetItemsProcessed(commands);
}

} // namespace

BENCHMARK(BM_LiveMode_isLiveModeRelevantV);
BENCHMARK(BM_LiveMode_buildLiveModeCmdGroupV)->Unit(benchmark::kMicrosecond);
