#include <base/binary/binaryconverter.h>
#include <base/binary/daglobal/daglobalspecs.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <domain/config/dcruniversal.h>
#include <domain/simulated/amp2mockdevice.h>
#include <domain/simulated/amp2presetscheme.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <tests/base/devices/testdevices.h>

namespace {

// Requests and the mock's answer timer need an application object.
void amp2BenchApplication()
{
    static int argc = 1;
    static char name[] = "lzl_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Stores 100 user presets through the host's preset requests, answer delay 0.
void BM_Amp2MockStore100Presets(benchmark::State &state)
{
    amp2BenchApplication();
    const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                 Lzl::DCRUniversal::shippedFnams());
    const Lzk::DeviceSpecMini &spec = DAGlobalBin::SpecJX104D();
    Lzk::tDeviceData record = ZkTest::makeRecord(QStringLiteral("Bench"), 176);
    record.vendorId = quint8(Lzk::toInt(spec.vendorId));
    Lzl::Amp2MockDevice device(Lzk::DeviceData(record), &repo, spec, 0xFFFF0000, false);
    device.setAnswerDelay(0);
    const std::unique_ptr<Lzk::DPreset> preset = Lzl::Amp2::buildEmptyPreset(&repo, spec);
    device.setLivePreset(*preset);
    const QByteArray image = device.binaryConverter()->convertPresetToBinary(*preset);

    for (auto _ : state) {
        int finished = 0;
        for (int i = 0; i < 100; ++i) {
            auto *request = new Lzk::SubmitPresetRequest(&device, {image}, {quint8(i), true, 0});
            QObject::connect(request, &Lzk::AbstractRequest::finished, [&finished] { ++finished; });
            request->send();
        }
        while (finished < 100)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["presets"] = double(device.presetList().data().size());
}
BENCHMARK(BM_Amp2MockStore100Presets)->Unit(benchmark::kMillisecond);

} // namespace
