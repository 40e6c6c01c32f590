#include "firmwaretestsupport.h"

#include <base/binary/binaryconverter.h>
#include <base/devices/presetbackup.h>
#include <base/devices/presetlistrequest.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/devices/submitpresetrequest.h>
#include <base/firmwareupload/firmwareuploader.h>
#include <base/presettree/dpreset.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tests/base/devices/jxpresetrepo.h>
#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/fakedevice/firmwareresponder.h>
#include <tests/support/logcapture.h>
#include <tests/support/tempfiles.h>

namespace {

using namespace Lzk;
using Type = FirmwareUploader::FirmwareType;
using Family = FirmwareUploader::FirmwareFamily;

TEST(FirmwareUploader, identifiesFilesByTheirHead)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        Type type;
        Family family;
        const char *logged = nullptr;
    };
    const QByteArray body(300, '\x22');
    const Case cases[] = {
        {"plain container", ZkTest::sfwu(")IXO", ")FWU", body), Type::PlainSfwu, Family::FamilyIxo},
        {"encrypted container",
         ZkTest::sfwu(")ZPR", ")FWE", body),
         Type::EncryptedSfwu,
         Family::FamilyZpr},
        {"QMV tag", ZkTest::sfwu(")QMV", ")FWU", body), Type::PlainSfwu, Family::FamilyQmv},
        {"RWT tag", ZkTest::sfwu(")RWT", ")FWE", body), Type::EncryptedSfwu, Family::FamilyRwt},
        {"GXN tag", ZkTest::sfwu(")GXN", ")FWU", body), Type::PlainSfwu, Family::FamilyGxn},
        {"GXP tag", ZkTest::sfwu(")GXP", ")FWU", body), Type::PlainSfwu, Family::FamilyGxp},
        {"unknown tag keeps the kind",
         ZkTest::sfwu(")ABC", ")FWU", body),
         Type::PlainSfwu,
         Family::FamilyNone},
        {"a bare head", ZkTest::sfwu(")IXO", ")FWU", {}), Type::PlainSfwu, Family::FamilyIxo},
        {"raw image, equal family fields",
         ZkTest::rawImage(400, true),
         Type::RawImage,
         Family::FamilyIxo},
        {"raw image, different family fields",
         ZkTest::rawImage(400, false),
         Type::RawImage,
         Family::FamilyQmv},
        {"raw image of 100 bytes: both fields missing count as equal",
         ZkTest::rawImage(100, false),
         Type::RawImage,
         Family::FamilyIxo},
        {"')' with another kind is tested for the raw mark",
         ZkTest::sfwu(")IXO", ")XYZ", {}) + ZkTest::rawImage(300, false).mid(8),
         Type::RawImage,
         Family::FamilyQmv},
        {"kind without the leading ')'",
         ZkTest::sfwu("(IXO", ")FWU", body),
         Type::Unidentified,
         Family::FamilyNone,
         "No magic header found"},
        {"seven bytes",
         QByteArray(")IXO)FW"),
         Type::Unidentified,
         Family::FamilyNone,
         "Firmware file way too small: 7"},
        {"no mark at all",
         QByteArray(400, '\0'),
         Type::Unidentified,
         Family::FamilyNone,
         "No magic header found"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = ZkTest::writeFile(dir, QStringLiteral("fw.bin"), c.content);
        ZkTest::LogCapture log;
        FirmwareUploader uploader(QStringLiteral("tftp_tmp"), nullptr);
        uploader.setFirmwareFile(path);
        EXPECT_EQ(uploader.firmwareType(), c.type);
        EXPECT_EQ(uploader.firmwareFamily(), c.family);
        EXPECT_EQ(FirmwareUploader::getFirmwareType(path), int(c.type));
        EXPECT_EQ(uploader.firmwareFilename(), QStringLiteral("fw.bin"));
        if (c.logged) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)))
                << log.lines().join('\n').toStdString();
        }
    }
    ZkTest::LogCapture log;
    EXPECT_EQ(FirmwareUploader::getFirmwareType(dir.filePath(QStringLiteral("missing.bin"))), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("could not be opened.")));
}

TEST(FirmwareUploader, dropSfwuFirmwareToCutsTheHeadAndRefusesAnEmptyRest)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("firmware.bin"));
    const QByteArray body("the image body");

    const QString whole
        = ZkTest::writeFile(dir, QStringLiteral("a.sfwu"), ZkTest::sfwu(")IXO", ")FWU", body));
    ZkTest::writeFile(target, QByteArray(100, 'x')); // an older, longer image
    EXPECT_TRUE(FirmwareUploader::dropSfwuFirmwareTo(whole, target));
    EXPECT_EQ(ZkTest::readFile(target), body);

    const QString headOnly
        = ZkTest::writeFile(dir, QStringLiteral("b.sfwu"), QByteArray(")IXO)FWU"));
    const QString untouched = dir.filePath(QStringLiteral("untouched.bin"));
    EXPECT_FALSE(FirmwareUploader::dropSfwuFirmwareTo(headOnly, untouched));
    EXPECT_FALSE(QFile::exists(untouched));
    EXPECT_FALSE(
        FirmwareUploader::dropSfwuFirmwareTo(dir.filePath(QStringLiteral("none")), untouched));
}

// A file the uploader cannot place could be anything; the device would take it whole.
TEST(FirmwareUploader, refusesAnUnidentifiedFileUnlessAllowed)
{
    QTemporaryDir dir;
    const QString path
        = ZkTest::writeFile(dir, QStringLiteral("mystery.bin"), QByteArray(300, '\x01'));
    ZkTest::LogCapture log;

    ZkTest::MemoryWireLink link(ZkTest::firmwareDeviceId);
    FakeDevice::FirmwareResponder responder(&link.engine().cannedResponder());
    link.engine().setResponder(&responder);
    ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId);

    FirmwareUploader refusing(QStringLiteral("tftp_tmp"), nullptr);
    ZkTest::UploaderSpy refused(refusing);
    refusing.setFirmwareFile(path);
    refusing.performUpdateProcedure(&device);
    EXPECT_EQ(refused.status(), FirmwareUploader::NotStarted);
    EXPECT_EQ(refused.titles, QStringList{QStringLiteral("Failed")});
    EXPECT_TRUE(refused.texts.value(0).contains(QStringLiteral("mystery.bin")));
    EXPECT_EQ(refusing.state(), FirmwareUploader::State::Idle);
    link.drain();
    EXPECT_TRUE(link.sentToDevice().isEmpty());

    // The caller that knows better goes on: the version-2 road starts with its version query.
    FirmwareUploader allowing(QStringLiteral("tftp_tmp"), nullptr);
    allowing.setAllowUnidentified(true);
    allowing.setFirmwareFile(path);
    allowing.setTimeoutInterval(50);
    ZkTest::UploaderSpy allowed(allowing);
    allowing.performUpdateProcedure(&device);
    ASSERT_TRUE(QTest::qWaitFor([&] { return responder.versionQueries() > 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responder.images().isEmpty(); }, 5000));
    EXPECT_EQ(responder.images().at(0).data, QByteArray(300, '\x01'));
    ASSERT_TRUE(allowed.waitForEnd());
    link.drain();
}

TEST(FirmwareUploader, escapesTheDeviceNameInLogSteps)
{
    QTemporaryDir dir;
    const QString path
        = ZkTest::writeFile(dir, QStringLiteral("fw.sfwu"), ZkTest::sfwu(")IXO", ")FWU", "body"));
    ZkTest::LogCapture log;
    ZkTest::MemoryWireLink link(ZkTest::firmwareDeviceId);
    FakeDevice::FirmwareResponder responder(&link.engine().cannedResponder());
    link.engine().setResponder(&responder);
    ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId);
    device.setDeviceData(DeviceData(ZkTest::makeRecord(QStringLiteral("<img src=x>&amp;"))));

    FirmwareUploader uploader(QStringLiteral("tftp_tmp"), nullptr);
    uploader.setFirmwareFile(path);
    uploader.setTimeoutInterval(100);
    ZkTest::UploaderSpy spy(uploader);
    uploader.performUpdateProcedure(&device);
    ASSERT_TRUE(spy.waitForEnd());

    const QString all = spy.texts.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("&lt;img src=x&gt;&amp;amp;"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("<img"))) << all.toStdString();
    link.drain();
}

TEST(FirmwareUploader, failedBackupStopsTheUpdateBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString path
        = ZkTest::writeFile(dir, QStringLiteral("fw.sfwu"), ZkTest::sfwu(")IXO", ")FWU", "body"));
    ZkTest::PresetStoreMockDevice device;
    auto *syncer = new PresetListSyncerUserBase(&device);
    device.setPresetListSyncer(syncer);
    device.store().seed({0, false, 0}, QStringLiteral("A"));
    ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncPresetList()).finished);
    ZkTest::settle();
    device.setOnline(false); // every read times out

    auto backup = std::make_unique<PresetBackup>();
    FirmwareUploader uploader(QStringLiteral("tftp_tmp"), nullptr);
    uploader.setFirmwareFile(path);
    EXPECT_FALSE(uploader.backupAvailable());
    ZkTest::UploaderSpy spy(uploader);
    uploader.performUpdateProcedure(&device, backup.get());
    EXPECT_EQ(uploader.state(), FirmwareUploader::State::BackingUp);
    ASSERT_TRUE(spy.waitForEnd());

    EXPECT_EQ(spy.status(), FirmwareUploader::NotStarted);
    EXPECT_EQ(uploader.state(), FirmwareUploader::State::Idle);
    // No upload step: the transfer never started.
    EXPECT_EQ(spy.titles, (QStringList{"Backup...", "Preset Backup Fail"}));
    EXPECT_EQ(uploader.lastLogText(),
              QStringLiteral("<b>Error:</b> Securing presets from device failed."));
    // A failed download still counts as held; gone with the backup.
    EXPECT_TRUE(uploader.backupAvailable());
    backup.reset();
    EXPECT_FALSE(uploader.backupAvailable());
    device.setOnline(true);
}

// Nine stored presets and the live one: the backup and the restore each take a third of the
// progress bar, the transfer the third between them.
TEST(FirmwareUploader, securesPresetsBeforeTheUpdateAndRestoresThemWhenTheDeviceIsBack)
{
    QTemporaryDir dir;
    const QString path = ZkTest::writeFile(
        dir, QStringLiteral("fw.sfwu"), ZkTest::sfwu(")IXO", ")FWU", QByteArray(600, 'f')));
    ZkTest::MemoryWireLink link(ZkTest::firmwareDeviceId);
    ZkTest::PresetStoreResponder presets(1);
    FakeDevice::FirmwareResponder responder(&presets);
    link.engine().setResponder(&responder);
    ZkTest::WireDevice device(link.communicator(), link.peer(), ZkTest::firmwareDeviceId, 1);
    ZkTest::JxPresetRepo jx;
    device.setDeviceData(ZkTest::JxPresetRepo::deviceData(1));
    BinaryConverter converter(&jx);
    device.setBinaryConverter(&converter);
    device.setPresetPreprocessor(jx.presetPreprocessor(device.typeId()));
    auto *syncer = new PresetListSyncerUserBase(&device);
    device.setPresetListSyncer(syncer);
    for (int i = 0; i < 9; ++i) {
        const QString name = QStringLiteral("P%1").arg(i);
        presets.store().seed({quint8(i), false, 0},
                             name,
                             converter.convertPresetToBinary(*jx.makePreset(name, {1})));
    }
    const QByteArray liveImage = converter.convertPresetToBinary(*jx.makePreset("Live", {3}));
    ASSERT_TRUE(ZkTest::runToEnd(syncer->submitActivePreset(
                                     *converter.buildPresetFromBinary(liveImage), false, true))
                    .finished);
    ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncPresetList()).finished);
    link.drain();

    FirmwareUploader uploader(QStringLiteral("tftp_tmp"), nullptr);
    uploader.setFirmwareFile(path);
    uploader.setTimeoutInterval(3000);
    ZkTest::UploaderSpy spy(uploader);
    // The device restarts on the install trigger and comes back.
    const auto setOnline = [&device](bool online) {
        device.setOnlineStatus(QBitArray(1, online));
        emit device.onlineStateChanged(&device);
    };
    QObject::connect(
        &uploader, &FirmwareUploader::logOutputAvailable, &device, [&](const QString &t) {
            if (!t.contains(QStringLiteral("is initiating the update")))
                return;
            QTimer::singleShot(10, &device, [&] {
                setOnline(false);
                QTimer::singleShot(30, &device, [&] { setOnline(true); });
            });
        });
    const int writesBefore = int(presets.store().writtenComponents().size());
    PresetBackup backup;
    uploader.performUpdateProcedure(&device, &backup);
    ASSERT_TRUE(spy.waitForEnd());
    EXPECT_EQ(spy.status(), FirmwareUploader::Succeeded) << spy.texts.join('\n').toStdString();

    EXPECT_EQ(backup.presets().size(), 9);
    EXPECT_TRUE(uploader.backupAvailable());
    // The live preset and the nine stored ones were written back.
    EXPECT_EQ(presets.store().writtenComponents().size() - writesBefore, 10);
    EXPECT_EQ(presets.store().liveImage(), liveImage);
    const int backupAt = int(spy.titles.indexOf(QStringLiteral("Backup...")));
    const int uploadAt = int(spy.titles.indexOf(QStringLiteral("Uploading...")));
    const int restoreAt = int(spy.titles.indexOf(QStringLiteral("Restoring Presets...")));
    EXPECT_EQ(backupAt, 0);
    EXPECT_GT(uploadAt, backupAt);
    EXPECT_GT(restoreAt, uploadAt);
    EXPECT_EQ(spy.titles.last(), QStringLiteral("Done"));

    ASSERT_FALSE(spy.progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(spy.progress.begin(), spy.progress.end()));
    EXPECT_TRUE(std::any_of(spy.progress.cbegin(), spy.progress.cend(), [](double p) {
        return std::abs(p - 2.0 / 3.0) < 1e-9; // the device back
    }));
    EXPECT_DOUBLE_EQ(spy.progress.last(), 1.0);
    // The transfer stays between the two thirds.
    const double transferEnd = 0.9 / 3.0 + 1.0 / 3.0;
    EXPECT_TRUE(std::any_of(spy.progress.cbegin(), spy.progress.cend(), [&](double p) {
        return p > 1.0 / 3.0 && p <= transferEnd + 1e-9;
    }));
    link.drain();
}

} // namespace
