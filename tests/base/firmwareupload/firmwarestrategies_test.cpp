#include "firmwaretestsupport.h"

#include <base/firmwareupload/firmwareuploader.h>
#include <base/firmwareupload/firmwareuploadstrategies.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <tests/base/transport/udprig.h>
#include <tests/fakedevice/firmwareresponder.h>
#include <tests/fakedevice/tftpclient.h>
#include <tests/fakedevice/transfersupport.h>
#include <tests/support/logcapture.h>
#include <tests/support/tempfiles.h>
#include <unistd.h>

namespace {

using namespace Lzk;
using FakeDevice::ComponentVersions;
using Status = FirmwareUploader::Status;

constexpr quint32 bl100 = 0x01000000;
constexpr quint32 bl110 = 0x01010000;
constexpr quint32 bl120 = 0x01020000;

// A version-2 device on the in-memory wire whose firmware side is the responder; it restarts
// on the install trigger when asked to.
class V2Rig
{
public:
    explicit V2Rig(int nComponents = 2)
        : responder(&link.engine().cannedResponder())
        , device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId, nComponents)
    {
        link.engine().setResponder(&responder);
        uploader.setTimeoutInterval(3000);
    }
    ~V2Rig() { link.drain(); }

    // Once the restart watch runs: offline, then, unless told to stay away, online again with
    // the versions the new firmware reports.
    void restartOnInstall(const QList<ComponentVersions> &after, bool comesBack = true)
    {
        QObject::connect(&uploader,
                         &FirmwareUploader::logOutputAvailable,
                         &device,
                         [this, after, comesBack](const QString &text) {
                             if (!text.contains(QStringLiteral("is initiating the update")))
                                 return;
                             QTimer::singleShot(10, &device, [this, after, comesBack] {
                                 setOnline(false);
                                 if (!comesBack)
                                     return;
                                 QTimer::singleShot(30, &device, [this, after] {
                                     responder.setComponents(after);
                                     setOnline(true);
                                 });
                             });
                         });
    }
    void setOnline(bool online)
    {
        device.setOnlineStatus(QBitArray(1, online));
        emit device.onlineStateChanged(&device);
    }
    QString firmwareFile(const QByteArray &content)
    {
        return ZkTest::writeFile(dir, QStringLiteral("fw.sfwu"), content);
    }
    void start(const QByteArray &firmware)
    {
        uploader.setFirmwareFile(firmwareFile(firmware));
        uploader.performUpdateProcedure(&device);
    }
    // One UploadFailed with this last log step.
    void expectFailed(const QString &title, const QString &message) const
    {
        EXPECT_EQ(spy.status(), Status::UploadFailed);
        EXPECT_EQ(spy.titles.value(spy.titles.size() - 1), title);
        EXPECT_EQ(spy.texts.value(spy.texts.size() - 1),
                  QStringLiteral("<b>Error:</b> ") + message);
    }
    QList<FakeDevice::ReceivedImage> images(bool bootloader) const
    {
        QList<FakeDevice::ReceivedImage> found;
        for (const auto &image : responder.images()) {
            if (image.bootloader == bootloader)
                found.append(image);
        }
        return found;
    }

    QTemporaryDir dir;
    ZkTest::LogCapture log;
    ZkTest::MemoryWireLink link{ZkTest::firmwareDeviceId};
    FakeDevice::FirmwareResponder responder;
    ZkTest::WireDevice device;
    ZkTest::TestBootloaderRepo repo;
    FirmwareUploader uploader{QStringLiteral("tftp_tmp"), &repo};
    ZkTest::UploaderSpy spy{uploader};
};

TEST(V2UploadStrategy, updatesBothBootLoadersThenFirmwareAndTheBootLoaderTheNewFirmwareNeeds)
{
    V2Rig rig(2);
    const QByteArray bl1 = FakeDevice::randomData(1200, 1);
    const QByteArray bl2 = FakeDevice::randomData(900, 2);
    rig.repo.files.insert(QStringLiteral("1.1.0"),
                          ZkTest::writeFile(rig.dir, QStringLiteral("bl110.bin"), bl1));
    rig.repo.files.insert(QStringLiteral("1.2.0"),
                          ZkTest::writeFile(rig.dir, QStringLiteral("bl120.bin"), bl2));
    rig.responder.setComponents({{0x02000000, bl100, bl110}, {0x02000000, bl100, bl110}});
    // The new firmware wants a newer boot loader on component 1 only.
    rig.restartOnInstall({{0x03000000, bl110, bl110}, {0x03000000, bl110, bl120}});
    QList<int> firmwareSeenAt;
    QObject::connect(&rig.responder,
                     &FakeDevice::FirmwareResponder::imageReceived,
                     &rig.device,
                     [&](const FakeDevice::ReceivedImage &image) {
                         if (!image.bootloader)
                             firmwareSeenAt.append(int(rig.responder.images().size()));
                     });

    const QByteArray firmware = ZkTest::sfwu(")IXO", ")FWU", FakeDevice::randomData(5000, 3));
    rig.start(firmware);
    ASSERT_TRUE(rig.spy.waitForEnd());
    EXPECT_EQ(rig.spy.status(), Status::Succeeded) << rig.spy.texts.join('\n').toStdString();

    const auto bootloaders = rig.images(true);
    ASSERT_EQ(bootloaders.size(), 3);
    // Both before the firmware, one per component; the third after the restart.
    EXPECT_EQ((QList<int>{bootloaders.at(0).component, bootloaders.at(1).component}.size()), 2);
    EXPECT_NE(bootloaders.at(0).component, bootloaders.at(1).component);
    EXPECT_EQ(bootloaders.at(0).data, bl1);
    EXPECT_EQ(bootloaders.at(1).data, bl1);
    EXPECT_EQ(bootloaders.at(2).component, 1);
    EXPECT_EQ(bootloaders.at(2).data, bl2);
    const auto firmwares = rig.images(false);
    ASSERT_EQ(firmwares.size(), 2);
    EXPECT_EQ(firmwareSeenAt, (QList<int>{3, 4}));
    // A plain container goes whole, head included.
    EXPECT_EQ(firmwares.at(0).data, firmware);
    EXPECT_EQ(firmwares.at(1).data, firmware);

    EXPECT_EQ(rig.responder.versionQueries(), 4);
    const int done = int(rig.spy.titles.lastIndexOf(QStringLiteral("Done")));
    const int lastBl = int(rig.spy.titles.lastIndexOf(QStringLiteral("Updating BL...")));
    EXPECT_GT(lastBl, int(rig.spy.titles.indexOf(QStringLiteral("Processing..."))));
    EXPECT_GT(done, lastBl);
    EXPECT_TRUE(rig.spy.titles.contains(QStringLiteral("Preparing...")));
    EXPECT_TRUE(rig.spy.titles.contains(QStringLiteral("Uploading...")));
    ASSERT_FALSE(rig.spy.progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(rig.spy.progress.begin(), rig.spy.progress.end()));
    EXPECT_DOUBLE_EQ(rig.spy.progress.last(), 1.0);
    EXPECT_EQ(rig.uploader.state(), FirmwareUploader::State::Idle);
}

TEST(V2UploadStrategy, sendsTheDecryptedImageOfAnEncryptedContainer)
{
    V2Rig rig(1);
    rig.restartOnInstall({ComponentVersions{}});
    const QByteArray body = FakeDevice::randomData(700, 4);
    rig.start(ZkTest::sfwu(")ZPR", ")FWE", body));
    ASSERT_TRUE(rig.spy.waitForEnd());
    EXPECT_EQ(rig.spy.status(), Status::Succeeded);
    ASSERT_EQ(rig.images(false).size(), 1);
    EXPECT_EQ(rig.images(false).at(0).data, rig.repo.decrypt(ZkTest::sfwu(")ZPR", ")FWE", body)));
    // No boot loader was due, so the firmware followed the version reply directly.
    EXPECT_TRUE(rig.images(true).isEmpty());
}

// A missing or empty boot-loader file must leave the device untouched, even when another
// component's boot loader is there.
TEST(V2UploadStrategy, failsBeforeSendingAnythingWithoutABootLoaderFile)
{
    struct Case
    {
        const char *name;
        bool fileExists;
    };
    for (const Case c : {Case{"missing", false}, Case{"empty", true}}) {
        SCOPED_TRACE(c.name);
        V2Rig rig(2);
        rig.repo.files.insert(QStringLiteral("1.1.0"),
                              ZkTest::writeFile(rig.dir, QStringLiteral("bl110.bin"), "good"));
        if (c.fileExists)
            rig.repo.files.insert(QStringLiteral("1.2.0"),
                                  ZkTest::writeFile(rig.dir, QStringLiteral("bl120.bin")));
        rig.responder.setComponents({{0x02000000, bl100, bl110}, {0x02000000, bl100, bl120}});
        rig.start(ZkTest::sfwu(")IXO", ")FWU", "fw"));
        ASSERT_TRUE(rig.spy.waitForEnd());
        QTest::qWait(50);
        rig.expectFailed(QStringLiteral("Failed"),
                         QStringLiteral("No bootloader available for firmware 2.1.0.0."));
        EXPECT_TRUE(rig.responder.images().isEmpty());
    }
}

TEST(V2UploadStrategy, reportsParallelBootLoaderFailuresOnce)
{
    V2Rig rig(2);
    rig.repo.files.insert(QStringLiteral("1.1.0"),
                          ZkTest::writeFile(rig.dir, QStringLiteral("bl.bin"), "bl"));
    rig.responder.setComponents({{0x02000000, bl100, bl110}, {0x02000000, bl100, bl110}});
    rig.responder.setRejectedBootloaders({0, 1});
    rig.start(ZkTest::sfwu(")IXO", ")FWU", "fw"));
    ASSERT_TRUE(rig.spy.waitForEnd());
    rig.link.drain();
    QTest::qWait(100);
    ASSERT_EQ(rig.spy.finished.size(), 1);
    EXPECT_EQ(rig.spy.status(), Status::UploadFailed);
    EXPECT_EQ(rig.spy.texts.filter(QStringLiteral("Bootloader update failed.")).size(), 1);
    EXPECT_EQ(rig.log.texts().filter(QStringLiteral("Bootloader update failed, reason =")).size(),
              2);
    EXPECT_TRUE(rig.images(false).isEmpty());
}

TEST(V2UploadStrategy, restartWatchFailsForADeviceThatStaysOnlineOrDisappears)
{
    struct Case
    {
        const char *name;
        bool goesOffline;
        const char *title;
        const char *text;
    };
    const Case cases[] = {
        {"stays online", false, "Failed", "Wire cannot be detected going offline."},
        {"goes and stays away", true, "Disappeared", "Wire is not coming back online."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        V2Rig rig(1);
        rig.uploader.setTimeoutInterval(300);
        if (c.goesOffline)
            rig.restartOnInstall({}, false);
        rig.start(ZkTest::sfwu(")IXO", ")FWU", "fw"));
        ASSERT_TRUE(rig.spy.waitForEnd());
        QTest::qWait(50);
        rig.expectFailed(QString::fromLatin1(c.title), QString::fromLatin1(c.text));
        EXPECT_EQ(rig.spy.titles.contains(QStringLiteral("Processing...")), c.goesOffline);
        EXPECT_EQ(rig.images(false).size(), 1);
    }
}

TEST(V2UploadStrategy, restartWatchGivesLinkLocalDevicesExtraTime)
{
    struct Case
    {
        const char *address;
        int timeoutMs;
        int graceMs;
        int expectedMs;
    };
    const Case cases[] = {
        {"169.254.10.20", 60000, 30000, 90000},
        {"169.254.0.1", 1000, 250, 1250},
        {"192.168.1.20", 60000, 30000, 60000},
        {"169.255.0.1", 60000, 30000, 60000},
        {"", 60000, 30000, 60000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(FirmwareUploader::V2UploadStrategy::restartTimeoutMs(
                      c.timeoutMs, QHostAddress(QString::fromLatin1(c.address)), c.graceMs),
                  c.expectedMs);
    }
}

// Nothing to count down: the procedure must still end, and with a failure.
TEST(V2UploadStrategy, failsForADeviceWithoutComponents)
{
    V2Rig rig(0);
    rig.start(ZkTest::sfwu(")IXO", ")FWU", "fw"));
    ASSERT_TRUE(rig.spy.waitForEnd(2000));
    rig.expectFailed(QStringLiteral("Failed"),
                     QStringLiteral("The bootloader version could not be determined."));
    EXPECT_TRUE(rig.link.sentToDevice().isEmpty());
}

TEST(V2toV1DowngradeStrategy, failsBeforeWritingWithoutAVersionOneBootLoader)
{
    V2Rig rig(1);
    rig.repo.files.insert(QStringLiteral("1.1.0"),
                          ZkTest::writeFile(rig.dir, QStringLiteral("bl.bin"), "bl"));
    rig.start(ZkTest::rawImage(400, true));
    ASSERT_TRUE(rig.spy.waitForEnd(2000));
    rig.expectFailed(QStringLiteral("Failed"),
                     QStringLiteral("No downgrade compatible bootloader available."));
    EXPECT_EQ(rig.repo.asked, (QList<FirmwareVersionNumber>{{0, 0, 0, 0}}));
    rig.link.drain();
    EXPECT_TRUE(rig.link.sentToDevice().isEmpty());
}

// ---- version 1 over UDP on loopback, the boot loader being the fake's TFTP client

class V1Rig
{
public:
    using UdpRig = ZkTest::UdpRig;

    V1Rig()
        : rig(programAddress().constData(),
              deviceAddress().constData(),
              UdpRig::Version::V1,
              UdpRig::Version::V1)
    {
        IpDataExchanger::Intervals intervals;
        intervals.pollMs = 3600 * 1000;
        started = rig.bindDevice() && rig.start(intervals);
        responder = std::make_unique<FakeDevice::FirmwareResponder>(&rig.engine->cannedResponder());
        rig.engine->setResponder(responder.get());
        device = std::make_unique<ZkTest::V1TestDevice>(rig.exchanger.get(), rig.device);
        settings.tftpPort = ZkTest::freeUdpPort(rig.programAddress);
        settings.tftpInitTimeoutMs = 500;
        uploader.setTransferSettings(settings);
        uploader.setTimeoutInterval(500);
    }
    ~V1Rig()
    {
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The boot loader fetches `name` from `from` once the device was switched.
    void fetchOnSwitch(const QHostAddress &from,
                       const QString &name = QStringLiteral("firmware.bin"))
    {
        QObject::connect(responder.get(),
                         &FakeDevice::FirmwareResponder::switchRequested,
                         responder.get(),
                         [this, from, name] {
                             // A resent switch command does not restart the download.
                             if (client)
                                 return;
                             client = std::make_unique<FakeDevice::BootLoaderTftpClient>(
                                 from, rig.programAddress, settings.tftpPort, name);
                             client->start();
                         });
    }
    void start(const QByteArray &firmware, bool waitForDevice = true)
    {
        uploader.setFirmwareFile(ZkTest::writeFile(dir, QStringLiteral("fw.img"), firmware));
        uploader.performUpdateProcedure(device.get(), waitForDevice);
    }

    // Addresses of this process's own, apart from those of the device tests.
    static QByteArray base()
    {
        const int pid = int(::getpid());
        return "127." + QByteArray::number(200 + pid % 50) + '.'
               + QByteArray::number(pid / 50 % 250) + '.';
    }
    static QByteArray programAddress() { return base() + "1"; }
    static QByteArray deviceAddress() { return base() + "2"; }
    static QHostAddress strangerAddress()
    {
        return QHostAddress(QString::fromLatin1(base() + "3"));
    }

    QTemporaryDir dir;
    ZkTest::LogCapture log;
    UdpRig rig;
    bool started = false;
    std::unique_ptr<FakeDevice::FirmwareResponder> responder;
    std::unique_ptr<ZkTest::V1TestDevice> device;
    FirmwareUploader::TransferSettings settings;
    FirmwareUploader uploader{QStringLiteral("tftp_tmp"), nullptr};
    ZkTest::UploaderSpy spy{uploader};
    std::unique_ptr<FakeDevice::BootLoaderTftpClient> client;
};

TEST(V1UploadStrategy, servesTheContainerWithoutItsHeadToTheDeviceOnly)
{
    for (const bool waitForDevice : {true, false}) {
        SCOPED_TRACE(waitForDevice ? "waiting for the device" : "not waiting");
        V1Rig v1;
        ASSERT_TRUE(v1.started);
        v1.fetchOnSwitch(v1.rig.deviceAddress);
        const QByteArray body = FakeDevice::randomData(20000, 5);
        v1.start(ZkTest::sfwu(")IXO", ")FWU", body), waitForDevice);
        ASSERT_TRUE(v1.spy.waitForEnd());
        EXPECT_EQ(v1.spy.status(), Status::Succeeded) << v1.spy.texts.join('\n').toStdString();
        ASSERT_TRUE(v1.client);
        EXPECT_TRUE(v1.client->isComplete());
        EXPECT_EQ(FakeDevice::sha256Hex(v1.client->data()), FakeDevice::sha256Hex(body));
        EXPECT_TRUE(v1.spy.titles.contains(QStringLiteral("Upload Complete")));
        // Without the wait the uploader adds no step of its own.
        EXPECT_EQ(v1.spy.titles.last(),
                  waitForDevice ? QStringLiteral("Done") : QStringLiteral("Upload Complete"));
        ASSERT_FALSE(v1.spy.progress.isEmpty());
        EXPECT_TRUE(std::is_sorted(v1.spy.progress.begin(), v1.spy.progress.end()));
        EXPECT_DOUBLE_EQ(v1.spy.progress.last(), waitForDevice ? 1.0 : 0.9);

        // The server is gone once the image went out: a second fetch goes unanswered.
        FakeDevice::BootLoaderTftpClient late(v1.rig.deviceAddress,
                                              v1.rig.programAddress,
                                              v1.settings.tftpPort,
                                              QStringLiteral("firmware.bin"));
        late.start();
        QTest::qWait(300);
        EXPECT_EQ(late.dataPackets(), 0);
    }
}

// The boot loader runs offline; the device object reports it back through its data.
TEST(FirmwareUploader, waitsForTheDeviceToComeBackWithinTheTimeout)
{
    struct Case
    {
        const char *name;
        bool comesBack;
        Status status;
        const char *title;
    };
    const Case cases[] = {
        {"comes back", true, Status::Succeeded, "Done"},
        {"stays away", false, Status::NotCompleted, "Device Missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        V1Rig v1;
        ASSERT_TRUE(v1.started);
        v1.fetchOnSwitch(v1.rig.deviceAddress);
        QObject::connect(v1.responder.get(),
                         &FakeDevice::FirmwareResponder::switchRequested,
                         v1.device.get(),
                         [&] { v1.device->setOnline(false); });
        QObject::connect(&v1.uploader,
                         &FirmwareUploader::logOutputAvailable,
                         v1.device.get(),
                         [&](const QString &text) {
                             if (!c.comesBack || !text.contains(QStringLiteral("Waiting for it")))
                                 return;
                             QTimer::singleShot(50, v1.device.get(), [&] {
                                 // Data while still offline keeps the wait going.
                                 emit v1.device->deviceDataChanged(v1.device.get());
                                 v1.device->setOnline(true);
                             });
                         });
        v1.start(ZkTest::sfwu(")IXO", ")FWU", "body"));
        ASSERT_TRUE(v1.spy.waitForEnd());
        EXPECT_EQ(v1.spy.status(), c.status);
        EXPECT_TRUE(v1.spy.titles.contains(QStringLiteral("Processing...")));
        EXPECT_EQ(v1.spy.titles.last(), QString::fromLatin1(c.title));
        EXPECT_EQ(v1.uploader.state(), FirmwareUploader::State::Idle);
    }
}

TEST(V1UploadStrategy, copiesOtherFilesWhole)
{
    V1Rig v1;
    ASSERT_TRUE(v1.started);
    v1.fetchOnSwitch(v1.rig.deviceAddress);
    const QByteArray raw = ZkTest::rawImage(3000, false);
    v1.uploader.setTimeoutInterval(100);
    v1.start(raw);
    ASSERT_TRUE(v1.spy.waitForEnd());
    EXPECT_EQ(v1.spy.status(), Status::Succeeded);
    ASSERT_TRUE(v1.client);
    EXPECT_EQ(v1.client->data(), raw);
}

// No download within the init time: the device never switched, a firewall, or a fetch the
// server must not answer (another host, another file).
TEST(V1UploadStrategy, endsWithInitFailWhenNoDownloadStarts)
{
    struct Case
    {
        const char *name;
        bool fetches;
        bool fromStranger;
        const char *file;
        const char *warning;
    };
    const Case cases[] = {
        {"no fetch", false, false, "firmware.bin", nullptr},
        {"fetch from another address", true, true, "firmware.bin", "which is not the device"},
        {"fetch of another file", true, false, "../fw.img", "Request for unknown file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        V1Rig v1;
        ASSERT_TRUE(v1.started);
        if (c.fetches) {
            v1.fetchOnSwitch(c.fromStranger ? V1Rig::strangerAddress() : v1.rig.deviceAddress,
                             QString::fromLatin1(c.file));
        }
        v1.start(ZkTest::sfwu(")IXO", ")FWU", "body"));
        ASSERT_TRUE(v1.spy.waitForEnd());
        EXPECT_EQ(v1.spy.status(), Status::NotStarted);
        EXPECT_EQ(v1.spy.titles.last(), QStringLiteral("Init Fail"));
        EXPECT_TRUE(v1.spy.texts.last().contains(QStringLiteral("could not be initialized.")));
        EXPECT_FALSE(v1.spy.titles.contains(QStringLiteral("Processing...")));
        if (c.warning) {
            ASSERT_TRUE(v1.client);
            EXPECT_TRUE(v1.client->data().isEmpty());
            EXPECT_TRUE(v1.log.contains(QString::fromLatin1(c.warning)));
        }
    }
}

TEST(V1UploadStrategy, endsWithInitFailWhenThePortIsTaken)
{
    V1Rig v1;
    ASSERT_TRUE(v1.started);
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(v1.rig.programAddress, v1.settings.tftpPort));
    v1.start(ZkTest::sfwu(")IXO", ")FWU", "body"));
    ASSERT_TRUE(v1.spy.waitForEnd());
    EXPECT_EQ(v1.spy.status(), Status::NotStarted);
    EXPECT_EQ(v1.spy.texts.last(),
              QStringLiteral("<b>Error:</b> Failed to initialize the server for firmware update."));
    // The device was never switched.
    EXPECT_FALSE(v1.client);
}

} // namespace
