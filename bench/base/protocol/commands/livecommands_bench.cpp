#include <base/protocol/commands/livecommands.h>
#include <base/protocol/commands/v2devicecommandfactory.h>

#include <benchmark/benchmark.h>

namespace {

using namespace Lzk;

// The live syncer's usual burst: 25 changed values of one output, one message, and the
// device's echo parsed back into addresses.
void BM_LiveCommands_buildAndParseGroup(benchmark::State &state)
{
    const V2DeviceCommandFactory factory(
        ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.2"))), 1, 0);
    const int nCommands = int(state.range(0));
    for (auto _ : state) {
        LiveCmdGroup group;
        group.reserve(nCommands);
        for (int i = 0; i < nCommands; ++i) {
            const TIAddr addr{"device", "output", i % 8, "eq", i % 16, "gain", 0};
            group.append(buildV2LiveCmdFromValue(addr, quint32(i * 10), true));
        }
        const DeviceCommand cmd = buildV2LiveGroupCmd(factory, group);
        const LiveCmdGroup parsed = liveCmdGroupFromByteArray(cmd.header->msgData());
        for (const LiveCmd &live : parsed)
            benchmark::DoNotOptimize(addressFromMsg(live.first));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveCommands_buildAndParseGroup)->Arg(25)->Unit(benchmark::kMicrosecond);

} // namespace
