#include <base/firmwareupload/firmwareuploader.h>
#include <base/firmwareupload/firmwareuploadrequest.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <tests/base/devices/testdevices.h>
#include <tests/base/firmwareupload/firmwaretestsupport.h>
#include <tests/base/transport/udprig.h>
#include <tests/fakedevice/firmwareresponder.h>
#include <tests/fakedevice/tftpclient.h>
#include <tests/fakedevice/transfersupport.h>
#include <unistd.h>

namespace {

using namespace Lzk;

// Runs the event loop until done holds or the time is up; false on time-out.
bool spin(const std::function<bool()> &done, int timeoutMs)
{
    return ZkTest::waitUntil(done, timeoutMs);
}

// A firmware image written by block transfer into one component of the fake device over UDP
// on loopback: the version-2 road's throughput in bytes per second.
void BM_FirmwareUploadRequest_v2Blocks(benchmark::State &state)
{
    ZkTest::UdpWireLink link(ZkTest::firmwareDeviceId);
    FakeDevice::FirmwareResponder responder(&link.engine().cannedResponder());
    link.engine().setResponder(&responder);
    ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId);
    const qsizetype size = qsizetype(state.range(0)) << 10;
    const QByteArray image = FakeDevice::randomData(size, 11);
    for (auto _ : state) {
        bool ended = false;
        bool ok = false;
        auto *request
            = new FirmwareUploadRequest(&device, FirmwareUploadRequest::Firmware, image, 255);
        QObject::connect(request, &AbstractRequest::finished, request, [&] { ended = ok = true; });
        QObject::connect(request, &AbstractRequest::failed, request, [&] { ended = true; });
        request->send();
        if (!spin([&] { return ended; }, 600000) || !ok) {
            state.SkipWithError("upload failed");
            return;
        }
        link.engine().clearReceived();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (responder.images().isEmpty() || responder.images().last().data != image)
        state.SkipWithError("the device received something else");
    state.SetBytesProcessed(state.iterations() * size);
}

// The whole version-1 update: the device is switched, its boot loader fetches the image from
// the uploader's TFTP server thread. Bytes per second of image, start-up included.
void BM_FirmwareUploader_v1Tftp(benchmark::State &state)
{
    const int pid = int(::getpid());
    const QByteArray base = "127." + QByteArray::number(150 + pid % 50) + '.'
                            + QByteArray::number(pid / 50 % 250) + '.';
    ZkTest::UdpRig rig((base + "1").constData(),
                       (base + "2").constData(),
                       ZkTest::UdpRig::Version::V1,
                       ZkTest::UdpRig::Version::V1);
    IpDataExchanger::Intervals intervals;
    intervals.pollMs = 3600 * 1000;
    if (!rig.bindDevice() || !rig.start(intervals)) {
        state.SkipWithError("device not found on loopback");
        return;
    }
    FakeDevice::FirmwareResponder responder(&rig.engine->cannedResponder());
    rig.engine->setResponder(&responder);
    ZkTest::V1TestDevice device(rig.exchanger.get(), rig.device);
    FirmwareUploader::TransferSettings settings;
    settings.tftpPort = ZkTest::freeUdpPort(rig.programAddress);
    std::unique_ptr<FakeDevice::BootLoaderTftpClient> client;
    // A resent switch command must not restart the boot loader's download.
    bool fetching = false;
    QObject::connect(&responder, &FakeDevice::FirmwareResponder::switchRequested, &responder, [&] {
        if (fetching)
            return;
        fetching = true;
        client = std::make_unique<FakeDevice::BootLoaderTftpClient>(rig.deviceAddress,
                                                                    rig.programAddress,
                                                                    settings.tftpPort,
                                                                    QStringLiteral("firmware.bin"));
        client->start();
    });

    const qsizetype size = qsizetype(state.range(0)) << 10;
    const QByteArray body = FakeDevice::randomData(size, 12);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.sfwu"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(")IXO)FWU") + body) <= 0) {
        state.SkipWithError("cannot write the firmware file");
        return;
    }
    file.close();
    for (auto _ : state) {
        fetching = false;
        FirmwareUploader uploader(QStringLiteral("bench_tftp_tmp"), nullptr);
        uploader.setTransferSettings(settings);
        uploader.setFirmwareFile(path);
        std::optional<FirmwareUploader::Status> status;
        QObject::connect(&uploader,
                         &FirmwareUploader::finished,
                         &uploader,
                         [&](FirmwareUploader::Status s) { status = s; });
        uploader.performUpdateProcedure(&device);
        if (!spin([&] { return status.has_value(); }, 600000)
            || status != FirmwareUploader::Succeeded || !client || client->data() != body) {
            state.SkipWithError("update failed");
            return;
        }
        rig.engine->clearReceived();
    }
    client.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(BM_FirmwareUploadRequest_v2Blocks)
    ->Arg(1024)
    ->ArgName("KiB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirmwareUploader_v1Tftp)
    ->Arg(1024)
    ->ArgName("KiB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
