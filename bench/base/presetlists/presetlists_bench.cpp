#include <base/core/recordcodec.h>
#include <base/presetlists/presetinfolist.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Lzk;

// A full bank as a device reports it: slots 0 to 254, each with a name.
PresetInfoList fullBank()
{
    QList<PresetInfoList::UniversalPresetInfo> entries;
    for (int slot = 0; slot < 255; ++slot) {
        PresetInfoList::UniversalPresetInfo info;
        info.idx = {quint8(slot), slot % 2 == 1, 0};
        info.name = QStringLiteral("Preset number %1").arg(slot);
        info.dataSize = 4000 + slot;
        entries.append(info);
    }
    PresetInfoList list;
    list.addComponentInternal(entries, 0);
    return list;
}

// Decodes the records of a reply and appends them as one component, as the list request does.
template <typename R> void parseReply(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        RecordReader reader(bytes);
        std::vector<R> records(size_t(bytes.size() / R::byteSize));
        for (R &record : records)
            reader(record);
        PresetInfoList list;
        if constexpr (std::is_same_v<R, tPresetInfo>)
            list.addComponent(records.data(), int(records.size()), 0, false);
        else
            list.addComponent2(records.data(), int(records.size()), 0);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * (bytes.size() / R::byteSize));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_PresetInfoList_addComponent(benchmark::State &state)
{
    parseReply<tPresetInfo>(state, fullBank().toBinary());
}
BENCHMARK(BM_PresetInfoList_addComponent)->Unit(benchmark::kMicrosecond);

void BM_PresetInfoList_addComponent2(benchmark::State &state)
{
    parseReply<tPresetInfo2>(state, fullBank().toBinary2());
}
BENCHMARK(BM_PresetInfoList_addComponent2)->Unit(benchmark::kMicrosecond);

} // namespace
