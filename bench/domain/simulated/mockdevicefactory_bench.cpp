#include <base/binary/daglobal/daglobalspecs.h>
#include <base/devices/mockdevice.h>
#include <domain/config/dcruniversal.h>
#include <domain/simulated/mockdevicefactory.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

Lzk::DeviceSpecMini factoryBenchSpec(int type)
{
    if (type == 176)
        return DAGlobalBin::Spec4A8C();
    if (type == 273)
        return {Lzk::VendorId{0x1D}, Lzk::DeviceTypeId{273}, {1}};
    return {Lzk::VendorId{1}, Lzk::DeviceTypeId{type}};
}

// A hundred simulated devices of one family, as a demo set-up makes them, and their removal.
// The argument is the device type.
void BM_MockDeviceFactory_build100(benchmark::State &state)
{
    const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                 Lzl::DCRUniversal::shippedFnams());
    Lzl::MockDeviceFactory factory(&repo);
    factory.setSpecMini(factoryBenchSpec(int(state.range(0))));
    constexpr int nDevices = 100;
    std::vector<std::unique_ptr<Lzk::MockDevice>> devices;
    devices.reserve(nDevices);
    for (auto _ : state) {
        for (int i = 0; i < nDevices; ++i)
            devices.push_back(factory.buildDevice(true));
        benchmark::DoNotOptimize(devices.data());
        devices.clear();
    }
    state.SetItemsProcessed(state.iterations() * nDevices);
}
BENCHMARK(BM_MockDeviceFactory_build100)
    ->Arg(132)
    ->Arg(176)
    ->Arg(273)
    ->Unit(benchmark::kMillisecond);

} // namespace
