#include "firmwareuploader.h"

#include "firmwareuploadstrategies.h"

#include <base/core/logging.h>
#include <base/devices/device.h>
#include <base/devices/presetbackup.h>
#include <base/devices/presetlistsyncer.h>
#include <base/firmware/abstractbootloaderrepository.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <array>
#include <utility>

namespace Lzk {

namespace {

constexpr qsizetype headReadSize = 255;
constexpr qsizetype rawMarkOffset = 32;
constexpr qsizetype rawFamilyOffset = 128;
// The transfer fills the bar up to here; the rest is the device coming back.
constexpr double transferShare = 0.9;

struct FamilyTag
{
    const char *tag;
    FirmwareUploader::FirmwareFamily family;
};

constexpr std::array<FamilyTag, 6> familyTags{{
    {")IXO", FirmwareUploader::FamilyIxo},
    {")QMV", FirmwareUploader::FamilyQmv},
    {")ZPR", FirmwareUploader::FamilyZpr},
    {")RWT", FirmwareUploader::FamilyRwt},
    {")GXN", FirmwareUploader::FamilyGxn},
    {")GXP", FirmwareUploader::FamilyGxp},
}};

// Bytes past the end read as missing, so two such fields compare equal.
QByteArray headField(const QByteArray &bytes, qsizetype offset, qsizetype size)
{
    return offset < bytes.size() ? bytes.mid(offset, size) : QByteArray();
}

} // namespace

FirmwareUploader::FirmwareUploader(const QString &serverDirName,
                                   const AbstractBootloaderRepository *repository,
                                   QObject *parent)
    : QObject(parent)
    , m_serverDirName(serverDirName)
    , m_repository(repository)
    , m_waitTimer(new QTimer(this))
{
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setInterval(m_timeoutMs);
    connect(m_waitTimer, &QTimer::timeout, this, &FirmwareUploader::onDeviceNotComingBack);
}

FirmwareUploader::~FirmwareUploader()
{
    QObject::disconnect(m_stepConnection);
    if (m_strategy)
        m_strategy->deleteLater();
}

int FirmwareUploader::getFirmwareType(const QString &path)
{
    FirmwareUploader probe(QString(), nullptr);
    probe.setFirmwareFile(path);
    return probe.firmwareType();
}

bool FirmwareUploader::dropSfwuFirmwareTo(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    source.read(sfwuHeadSize);
    const QByteArray rest = source.readAll();
    if (rest.isEmpty())
        return false;
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return target.write(rest) > 0;
}

void FirmwareUploader::setFirmwareFile(const QString &path)
{
    m_firmwarePath = path;
    m_firmwareType = Unidentified;
    m_firmwareFamily = FamilyNone;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcFirmware).noquote() << "Firmware" << path << "could not be opened.";
        return;
    }
    const QByteArray head = file.read(headReadSize);
    if (head.size() < sfwuHeadSize) {
        qCCritical(lcFirmware) << "Firmware file way too small:" << head.size();
        return;
    }
    const QByteArray kind = head.mid(4, 4);
    if (head.at(0) == ')' && (kind == ")FWU" || kind == ")FWE")) {
        m_firmwareType = kind == ")FWU" ? PlainSfwu : EncryptedSfwu;
        const QByteArray tag = head.left(4);
        for (const FamilyTag &known : familyTags) {
            if (tag == known.tag) {
                m_firmwareFamily = known.family;
                break;
            }
        }
        return;
    }
    if (headField(head, rawMarkOffset, 4) == QByteArray("\xEF\xBE\xAD\xDE", 4)) {
        m_firmwareType = RawImage;
        m_firmwareFamily
            = headField(head, rawFamilyOffset, 4) == headField(head, rawFamilyOffset + 4, 4)
                  ? FamilyIxo
                  : FamilyQmv;
        return;
    }
    qCWarning(lcFirmware) << "No magic header found, file remains unidentified.";
}

void FirmwareUploader::setTimeoutInterval(int timeoutMs)
{
    m_timeoutMs = timeoutMs;
    m_waitTimer->setInterval(timeoutMs);
}

QString FirmwareUploader::firmwareFilename() const
{
    return QFileInfo(m_firmwarePath).fileName();
}

void FirmwareUploader::performUpdateProcedure(Device *device,
                                              PresetBackup *backup,
                                              bool waitForDevice)
{
    for (const QMetaObject::Connection &connection : std::exchange(m_backupConnections, {}))
        QObject::disconnect(connection);
    m_backup = backup;
    m_backupShare = 0.0;
    m_state = State::BackingUp;
    m_device = device;
    m_waitForDevice = waitForDevice;
    m_deviceName = device ? device->name() : QString();
    m_status = Succeeded;
    m_progress = 0.0;

    if (!device) {
        qCWarning(lcFirmware) << "Firmware update without a device.";
        emitLog(tr("<b>Error:</b> No device to update."), tr("Failed"));
        end(NotStarted);
        return;
    }
    if (m_firmwareType == Unidentified && !m_allowUnidentified) {
        qCWarning(lcFirmware).noquote() << "Refusing unidentified firmware file" << m_firmwarePath
                                        << "for" << device->technicalName();
        emitLog(tr("<b>Error:</b> The firmware file %1 is not recognised.")
                    .arg(firmwareFilename().toHtmlEscaped()),
                tr("Failed"));
        end(NotStarted);
        return;
    }
    if (!m_backup) {
        uploadFirmware();
        return;
    }
    PresetListSyncer *syncer = device->presetListSyncer();
    if (!syncer) {
        qCWarning(lcFirmware) << "No preset list to back up on" << device->technicalName();
        onPresetBackupFailed();
        return;
    }
    connectPresetBackup();
    emitLog(tr("Downloading presets from device..."), tr("Backup..."));
    const PresetInfoList &list = syncer->presetInfoList();
    const double n = list.componentCount() > 0 ? list.sizeOnComponent(0) + 1 : 0;
    m_backupShare = (n / 10) / (2 * (n / 10) + 1);
    m_backup->downloadPresetsFrom(syncer, PresetBackup::allComponents);
}

bool FirmwareUploader::backupAvailable() const
{
    return m_backup && !m_backup->isEmpty();
}

void FirmwareUploader::connectPresetBackup()
{
    PresetBackup *backup = m_backup.data();
    m_backupConnections = {
        connect(backup,
                &PresetBackup::restoreFinished,
                this,
                [this] {
                    if (m_state == State::Finishing)
                        reportSuccess();
                }),
        connect(
            backup, &PresetBackup::restoreFailed, this, &FirmwareUploader::onPresetRestoreFailed),
        connect(backup,
                &PresetBackup::downloadFinished,
                this,
                [this] {
                    if (m_state == State::BackingUp)
                        uploadFirmware();
                }),
        connect(
            backup, &PresetBackup::downloadFailed, this, &FirmwareUploader::onPresetBackupFailed),
        connect(backup,
                &PresetBackup::operationProgressed,
                this,
                &FirmwareUploader::onPresetBackupProgressed),
    };
}

void FirmwareUploader::onPresetBackupProgressed(double progress)
{
    if (m_state == State::BackingUp) {
        emit transferProgressed(progress * m_backupShare);
    } else if (m_state == State::Finishing) {
        emit transferProgressed((progress - 1) * m_backupShare + 1);
    } else {
        qCCritical(lcFirmware) << "Backup progressed (" << progress << ") in unexpected state"
                               << m_state;
    }
}

void FirmwareUploader::onPresetBackupFailed()
{
    if (m_state != State::BackingUp)
        return;
    qCWarning(lcFirmware) << "Securing presets failed on" << m_deviceName;
    emitLog(tr("<b>Error:</b> Securing presets from device failed."), tr("Preset Backup Fail"));
    end(NotStarted);
}

void FirmwareUploader::onPresetRestoreFailed()
{
    if (m_state != State::Finishing)
        return;
    qCWarning(lcFirmware) << "Restoring presets failed on" << m_deviceName;
    emitLog(tr("<b>Error:</b> The firmware update worked, but not all presets on %1 could be "
               "restored.")
                .arg(htmlName()),
            tr("Preset Restore Fail"));
    end(NotCompleted);
}

QByteArray FirmwareUploader::readFwBinary() const
{
    QFile file(m_firmwarePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (m_firmwareType != EncryptedSfwu)
        return content;
    return m_repository ? m_repository->decrypt(content) : QByteArray();
}

void FirmwareUploader::emitLog(const QString &html, const QString &title)
{
    m_logTitle = title;
    m_logText = html;
    emit logOutputAvailable(html);
}

void FirmwareUploader::uploadFirmware()
{
    qCDebug(lcFirmware).noquote() << "Starting upload of firmware file" << m_firmwarePath;
    m_state = State::Uploading;

    const QList<const AbstractDeviceCommandFactory *> factories = m_device->cmdFactories();
    const bool v1 = !factories.isEmpty()
                    && factories.first()->protocolVersion() == AbstractHeader::ProtocolVersion::V1;
    AbstractUploadStrategy *strategy = nullptr;
    if (v1)
        strategy = new V1UploadStrategy(this, m_serverDirName);
    else if (m_firmwareType == RawImage)
        strategy = new V2toV1DowngradeStrategy(this, m_serverDirName);
    else
        strategy = new V2UploadStrategy(this);
    if (m_strategy)
        m_strategy->deleteLater();
    m_strategy = strategy;
    strategy->uploadFirmware();
}

void FirmwareUploader::reportUploadProgress(double progress)
{
    m_progress = transferShare * progress * (1 - 2 * m_backupShare) + m_backupShare;
    emit transferProgressed(m_progress);
}

void FirmwareUploader::reportUploadFinished()
{
    if (m_state != State::Uploading)
        return;
    if (m_status == Succeeded)
        finishUpdate();
    else
        end(m_status);
}

void FirmwareUploader::finishUpdate()
{
    m_state = State::Finishing;
    if (!m_waitForDevice) {
        reportSuccess();
        return;
    }
    if (m_device && m_device->isOnline()) {
        qCDebug(lcFirmware) << "Device is already online, finishing update immediately.";
        onDeviceBackOnline();
        return;
    }
    emitLog(tr("%1 is busy carrying out the update. Waiting for it to come back online...")
                .arg(htmlName()),
            tr("Processing..."));
    QObject::disconnect(m_stepConnection);
    if (m_device) {
        m_stepConnection = connect(
            m_device, &Device::deviceDataChanged, this, &FirmwareUploader::onDeviceDataChanged);
    }
    m_waitTimer->start();
}

void FirmwareUploader::onDeviceDataChanged()
{
    qCDebug(lcFirmware) << "Device is back online, finishing update.";
    // A change while the device is still offline keeps waiting, bounded by the timer.
    if (!m_device || !m_device->isOnline())
        return;
    m_waitTimer->stop();
    QObject::disconnect(m_stepConnection);
    onDeviceBackOnline();
}

void FirmwareUploader::onDeviceBackOnline()
{
    m_progress = 1.0 - m_backupShare;
    emit transferProgressed(m_progress);
    PresetListSyncer *syncer = m_device ? m_device->presetListSyncer() : nullptr;
    if (backupAvailable() && syncer) {
        emitLog(tr("Uploading Presets back to device..."), tr("Restoring Presets..."));
        m_backup->restore(syncer);
        return;
    }
    reportSuccess();
}

void FirmwareUploader::onDeviceNotComingBack()
{
    QObject::disconnect(m_stepConnection);
    if (m_state != State::Finishing)
        return;
    qCDebug(lcFirmware).noquote() << m_deviceName << "is not coming back. Giving up waiting.";
    if (backupAvailable()) {
        emitLog(tr("<b>Error:</b> Presets on device cannot be restored. The firmware update "
                   "seems to have worked, but the device cannot be found back on the network."),
                tr("Preset Restore Failed"));
        end(NotCompleted);
        return;
    }
    emitLog(tr("<b>Warning:</b> The firmware update seems to have worked, but the device cannot "
               "be found back on the network."),
            tr("Device Missing"));
    end(NotCompleted);
}

void FirmwareUploader::reportSuccess()
{
    m_state = State::Idle;
    if (m_waitForDevice) {
        emitLog(tr("%1 is now up and running with the new firmware.").arg(htmlName()), tr("Done"));
    }
    m_status = Succeeded;
    emit finished(Succeeded);
}

void FirmwareUploader::end(Status status)
{
    m_status = status;
    m_state = State::Idle;
    emit finished(status);
}

QString FirmwareUploader::htmlName() const
{
    return m_deviceName.toHtmlEscaped();
}

} // namespace Lzk
