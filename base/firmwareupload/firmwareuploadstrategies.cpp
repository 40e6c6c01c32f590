#include "firmwareuploadstrategies.h"

#include "firmwareuploadrequest.h"
#include "firmwareversionrequest.h"

#include <base/core/logging.h>
#include <base/devices/device.h>
#include <base/devices/simplecommandrequest.h>
#include <base/firmware/abstractbootloaderrepository.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/transport/ipdataexchanger.h>
#include <base/transport/tftpserver.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <vector>

namespace Lzk {

namespace {

SimpleCommandRequest *makeSwitchRequest(Device *device, bool toBootloader)
{
    return new SimpleCommandRequest(device, [toBootloader](const AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->switchToBootloaderCmd(toBootloader)};
    });
}

// The interface address through which the transport reaches the device now; null when the
// transport has none (serial, in memory).
QHostAddress localAddressFor(Device *device)
{
    auto *exchanger = device ? dynamic_cast<IpDataExchanger *>(device->communicator()) : nullptr;
    const QHostAddress peer = device ? device->connectionInfo().ip : QHostAddress();
    if (!exchanger || peer.isNull() || exchanger->thread() != QThread::currentThread())
        return {};
    return exchanger->localIpForIpAddr(peer);
}

// The whole boot-loader file; empty when there is none or it cannot be read.
QByteArray bootloaderImage(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString uploadErrorText(const QString &message)
{
    return FirmwareUploader::tr("<b>Error:</b> %1").arg(message);
}

} // namespace

// ---- common

FirmwareUploader::AbstractUploadStrategy::AbstractUploadStrategy(FirmwareUploader *uploader,
                                                                 QObject *parent)
    : QObject(parent)
    , m_uploader(uploader)
{}

void FirmwareUploader::AbstractUploadStrategy::fail(const QString &message, const QString &title)
{
    if (hasEnded())
        return;
    m_failed = true;
    QObject::disconnect(m_uploader->m_stepConnection);
    m_uploader->m_status = UploadFailed;
    m_uploader->emitLog(uploadErrorText(message), title.isEmpty() ? tr("Failed") : title);
    m_uploader->end(UploadFailed);
}

Device *FirmwareUploader::AbstractUploadStrategy::device() const
{
    return m_uploader ? m_uploader->m_device.data() : nullptr;
}

QString FirmwareUploader::AbstractUploadStrategy::htmlName() const
{
    return m_uploader ? m_uploader->htmlName() : QString();
}

// ---- version 1

FirmwareUploader::V1UploadStrategy::V1UploadStrategy(FirmwareUploader *uploader,
                                                     const QString &serverDirName,
                                                     QObject *parent)
    : AbstractUploadStrategy(uploader, parent)
    , m_initTimer(new QTimer(this))
    , m_serverDir(QDir(QDir::tempPath()).filePath(serverDirName))
{
    m_initTimer->setSingleShot(true);
    m_initTimer->setInterval(uploader->m_settings.tftpInitTimeoutMs);
    connect(m_initTimer, &QTimer::timeout, this, &V1UploadStrategy::onFirmwareUploadInitFailed);
}

FirmwareUploader::V1UploadStrategy::~V1UploadStrategy()
{
    // The server must not outlive its thread, nor the thread this object.
    if (m_serverThread && m_serverThread->isRunning()) {
        m_serverThread->quit();
        m_serverThread->wait();
    }
    if (m_switchRequest && !m_switchRequest->isStarted())
        m_switchRequest->deleteLater();
}

QString FirmwareUploader::V1UploadStrategy::dropFirmwareToServerDir()
{
    const QString path = m_serverDir.filePath(QLatin1String(imageName));
    QFile::remove(path);
    if (m_uploader->m_firmwareType == PlainSfwu) {
        qCDebug(lcFirmware).noquote() << "Copying SFWU file without header to" << path;
        dropSfwuFirmwareTo(m_uploader->m_firmwarePath, path);
    } else {
        qCDebug(lcFirmware).noquote() << "Copying FWU file to" << path;
        QFile::copy(m_uploader->m_firmwarePath, path);
    }
    return path;
}

void FirmwareUploader::V1UploadStrategy::uploadFirmware()
{
    if (hasEnded())
        return;
    Device *target = device();
    // Not pinned to the server's interface: the transport keeps the socket that reaches the
    // device, while a pin to an address without interface socket would never be sent.
    m_switchRequest = makeSwitchRequest(target, true);
    const QString imagePath = dropFirmwareToServerDir();

    QHostAddress local = localAddressFor(target);
    if (local.isNull())
        local = QHostAddress(QHostAddress::AnyIPv4);
    auto *server = new TftpServer(imagePath, local, m_uploader->m_settings.tftpPort);
    // Only the device being updated may fetch the image.
    const QHostAddress deviceAddress = target ? target->connectionInfo().ip : QHostAddress();
    if (!deviceAddress.isNull())
        server->setClientAddress(deviceAddress);
    else
        qCWarning(lcFirmware) << "No device address known; the image is served to any client.";
    m_server = server;

    auto *thread = new QThread(this);
    m_serverThread = thread;
    connect(thread, &QThread::started, server, &TftpServer::start);
    connect(server, &TftpServer::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, server, &QObject::deleteLater);
    connect(server, &TftpServer::started, this, &V1UploadStrategy::onServerStarted);
    connect(thread, &QThread::finished, this, &V1UploadStrategy::onServerThreadFinished);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(server, &TftpServer::startingTransfer, this, &V1UploadStrategy::onTransferStarted);
    connect(server, &TftpServer::transferFinished, this, &V1UploadStrategy::onTransferFinished);
    connect(server, &TftpServer::transferFailed, this, &V1UploadStrategy::onFirmwareUploadFailed);
    connect(server, &TftpServer::transferProgressed, this, [this](double progress) {
        if (!hasEnded() && !m_stopping)
            m_uploader->reportUploadProgress(progress);
    });
    connect(server, &TftpServer::startFailed, this, &V1UploadStrategy::onServerInitFailed);

    server->moveToThread(thread);
    thread->start(QThread::LowPriority);
    m_initTimer->start();
}

void FirmwareUploader::V1UploadStrategy::onServerStarted()
{
    if (hasEnded() || m_stopping)
        return;
    qCDebug(lcFirmware) << "Switching device to bootloader mode...";
    m_uploader->emitLog(tr("The firmware upload server is running, now switching device to "
                           "bootloader mode..."),
                        tr("Preparing..."));
    // Its outcome is not watched: the init timer bounds the wait for the download.
    if (m_switchRequest)
        m_switchRequest->send();
}

void FirmwareUploader::V1UploadStrategy::onTransferStarted()
{
    if (hasEnded() || m_stopping)
        return;
    m_initTimer->stop();
    qCDebug(lcFirmware) << "Upload of firmware has started...";
    m_uploader->emitLog(tr("Uploading firmware to device..."), tr("Uploading..."));
}

void FirmwareUploader::V1UploadStrategy::onTransferFinished()
{
    if (hasEnded() || m_stopping)
        return;
    m_uploader->m_status = Succeeded;
    stopServer();
    qCDebug(lcFirmware) << "The firmware upload is complete. Shutting down the server...";
    m_uploader->emitLog(tr("The firmware upload is finished."), tr("Upload Complete"));
}

void FirmwareUploader::V1UploadStrategy::onFirmwareUploadFailed()
{
    if (hasEnded() || m_stopping)
        return;
    m_initTimer->stop();
    m_uploader->m_status = UploadFailed;
    stopServer();
    qCWarning(lcFirmware)
        << "The firmware upload could not be completed. Shutting down the server...";
    m_uploader->emitLog(uploadErrorText(tr("The firmware update could not be completed.")),
                        tr("Upload Fail"));
}

void FirmwareUploader::V1UploadStrategy::onServerInitFailed()
{
    if (hasEnded() || m_stopping)
        return;
    if (m_switchRequest)
        m_switchRequest->deleteLater();
    m_initTimer->stop();
    m_uploader->m_status = NotStarted;
    stopServer();
    qCWarning(lcFirmware) << "The TFTP server for the firmware update could not be initialized.";
    m_uploader->emitLog(uploadErrorText(tr("Failed to initialize the server for firmware update.")),
                        tr("Init Fail"));
}

void FirmwareUploader::V1UploadStrategy::onFirmwareUploadInitFailed()
{
    if (hasEnded() || m_stopping)
        return;
    m_uploader->m_status = NotStarted;
    stopServer();
    qCWarning(lcFirmware)
        << "The firmware upload could not be initialized. Shutting down the server...";
    m_uploader->emitLog(uploadErrorText(tr("The firmware update could not be initialized."))
                            + "<br>"
                            + tr("This may have happened because of a conflict with your "
                                 "system's firewall."),
                        tr("Init Fail"));
}

void FirmwareUploader::V1UploadStrategy::onServerThreadFinished()
{
    if (m_uploader)
        m_uploader->reportUploadFinished();
}

void FirmwareUploader::V1UploadStrategy::stopServer()
{
    m_stopping = true;
    if (m_server)
        QMetaObject::invokeMethod(m_server, &TftpServer::stop, Qt::QueuedConnection);
}

// ---- version 2

FirmwareUploader::V2UploadStrategy::V2UploadStrategy(FirmwareUploader *uploader, QObject *parent)
    : AbstractUploadStrategy(uploader, parent)
    , m_restartTimer(new QTimer(this))
{
    m_restartTimer->setSingleShot(true);
    connect(m_restartTimer, &QTimer::timeout, this, &V2UploadStrategy::onRestartTimeout);
}

int FirmwareUploader::V2UploadStrategy::restartTimeoutMs(int timeoutIntervalMs,
                                                         const QHostAddress &address,
                                                         int linkLocalGraceMs)
{
    // A device without a DHCP server takes longer to find its address again.
    static const auto linkLocal = QHostAddress::parseSubnet(QStringLiteral("169.254.0.0/16"));
    return address.isInSubnet(linkLocal) ? timeoutIntervalMs + linkLocalGraceMs : timeoutIntervalMs;
}

void FirmwareUploader::V2UploadStrategy::uploadFirmware()
{
    sendVersionRequest(Phase::Before);
}

void FirmwareUploader::V2UploadStrategy::sendVersionRequest(Phase phase)
{
    if (hasEnded())
        return;
    auto *request = new FirmwareVersionRequest(device());
    connect(request, &AbstractRequest::finished, this, [this, request, phase] {
        checkBootloaders(*request, phase);
    });
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qCWarning(lcFirmware) << "Firmware version request failed, reason =" << int(reason);
        fail(tr("The bootloader version could not be determined."));
    });
    request->send();
}

void FirmwareUploader::V2UploadStrategy::checkBootloaders(const FirmwareVersionRequest &versions,
                                                          Phase phase)
{
    Device *target = device();
    if (hasEnded() || !target)
        return;
    const int nComponents = target->nComponents();
    if (nComponents <= 0) {
        // Nothing to count down: the procedure would never go on.
        qCWarning(lcFirmware).noquote() << target->technicalName() << "reports no components.";
        fail(tr("%1 reports no components.").arg(htmlName()));
        return;
    }
    m_countdown = nComponents;

    struct Pending
    {
        int component = 0;
        QString path;
        QByteArray image;
        FirmwareVersionNumber current;
    };
    std::vector<Pending> pending;
    int notNeeded = 0;
    const AbstractBootloaderRepository *repository = m_uploader->m_repository;
    const DeviceData data = target->deviceData();
    for (int i = 0; i < nComponents; ++i) {
        const FirmwareVersionNumber required = versions.requiredBootloaderVersion(i);
        const FirmwareVersionNumber current = versions.currentBootloaderVersion(i);
        if (!repository || !repository->blUpdateRequired(data, required, current)) {
            ++notNeeded;
            continue;
        }
        const QString path = repository->blFilename(data, required);
        const QByteArray image = bootloaderImage(path);
        // Checked for every component before anything is sent, so that a missing file
        // leaves the device untouched.
        if (image.isEmpty()) {
            qCWarning(lcFirmware).noquote()
                << "No appropriate bootloader available: Current is" << current.toString()
                << ", we require" << required.toString() << "for firmware"
                << target->firmwareVersion().toString();
            fail(tr("No bootloader available for firmware %1.")
                     .arg(target->firmwareVersion().toString()));
            return;
        }
        pending.push_back({i, path, image, current});
    }

    m_countdown -= notNeeded;
    if (m_countdown == 0) {
        ++m_countdown;
        componentDone(phase);
        return;
    }
    for (const Pending &bl : pending) {
        qCDebug(lcFirmware).noquote()
            << "Starting upload of bootloader" << bl.path << "to component #" << bl.component
            << "(current is" << bl.current.toString() << ")";
        auto *request = new FirmwareUploadRequest(
            target, FirmwareUploadRequest::Bootloader, bl.image, quint8(bl.component));
        m_uploader->emitLog(tr("Updating the bootloader..."), tr("Updating BL..."));
        connect(request, &AbstractRequest::finished, this, [this, phase] { componentDone(phase); });
        connect(
            request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
                qCWarning(lcFirmware) << "Bootloader update failed, reason =" << int(reason);
                fail(tr("Bootloader update failed."));
            });
        request->send();
    }
}

void FirmwareUploader::V2UploadStrategy::componentDone(Phase phase)
{
    if (hasEnded())
        return;
    if (--m_countdown != 0)
        return;
    if (phase == Phase::Before)
        transferFirmware();
    else
        complete();
}

void FirmwareUploader::V2UploadStrategy::transferFirmware()
{
    const QByteArray image = m_uploader->readFwBinary();
    if (image.isEmpty()) {
        fail(tr("Error when reading firmware file"));
        return;
    }
    auto *request
        = new FirmwareUploadRequest(device(), FirmwareUploadRequest::Firmware, image, 255);
    m_uploader->emitLog(
        tr("\"%1\" is preparing for firmware update. This may take a minute...").arg(htmlName()),
        tr("Preparing..."));
    connect(request, &AbstractRequest::progressed, this, [this](double progress) {
        if (hasEnded())
            return;
        if (progress > 0)
            m_uploader->emitLog(tr("Uploading firmware to device..."), tr("Uploading..."));
        m_uploader->reportUploadProgress(progress);
    });
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qCWarning(lcFirmware) << "Firmware update failed, reason =" << int(reason);
        fail(tr("The firmware update could not be completed."));
    });
    connect(request, &AbstractRequest::finished, this, &V2UploadStrategy::triggerInstall);
    request->send();
}

void FirmwareUploader::V2UploadStrategy::triggerInstall()
{
    if (hasEnded())
        return;
    m_uploader->emitLog(tr("Upload complete. Triggering update..."), tr("Initiating..."));
    auto *request = makeSwitchRequest(device(), false);
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qCWarning(lcFirmware) << "Switch to bootloader failed, reason =" << int(reason);
        fail(tr("Could not switch the device to bootloader."));
    });
    connect(request, &AbstractRequest::finished, this, &V2UploadStrategy::startRestartWatch);
    request->send();
}

void FirmwareUploader::V2UploadStrategy::startRestartWatch()
{
    Device *target = device();
    if (hasEnded() || !target)
        return;
    m_uploader->emitLog(tr("%1 is initiating the update...").arg(htmlName()), tr("Initiating..."));
    m_restartTimer->start(restartTimeoutMs(m_uploader->m_timeoutMs,
                                           target->connectionInfo().ip,
                                           m_uploader->m_settings.linkLocalGraceMs));
    QObject::disconnect(m_uploader->m_stepConnection);
    m_uploader->m_stepConnection = connect(
        target, &Device::onlineStateChanged, this, &V2UploadStrategy::onOnlineStateChanged);
}

void FirmwareUploader::V2UploadStrategy::onOnlineStateChanged()
{
    Device *target = device();
    if (hasEnded() || !target)
        return;
    if (!target->isOnline()) {
        qCDebug(lcFirmware) << "Device detected going offline...";
        m_uploader->emitLog(
            tr("%1 is updating itself, waiting for it to come back online...").arg(htmlName()),
            tr("Processing..."));
        return;
    }
    qCDebug(lcFirmware) << "Device is back online, continuing v2 update procedure.";
    QObject::disconnect(m_uploader->m_stepConnection);
    sendVersionRequest(Phase::After);
}

void FirmwareUploader::V2UploadStrategy::onRestartTimeout()
{
    // The watch ended when the device came back; then there is nothing to do.
    if (hasEnded() || !QObject::disconnect(m_uploader->m_stepConnection))
        return;
    Device *target = device();
    const bool online = target && target->isOnline();
    qCWarning(lcFirmware) << "Device stays" << (online ? "online" : "offline");
    if (online)
        fail(tr("%1 cannot be detected going offline.").arg(htmlName()));
    else
        fail(tr("%1 is not coming back online.").arg(htmlName()), tr("Disappeared"));
}

void FirmwareUploader::V2UploadStrategy::complete()
{
    m_uploader->m_status = Succeeded;
    m_uploader->emitLog(tr("%1 is now up and running with the new firmare").arg(htmlName()),
                        tr("Done"));
    m_uploader->finishUpdate();
}

// ---- downgrade

FirmwareUploader::V2toV1DowngradeStrategy::V2toV1DowngradeStrategy(FirmwareUploader *uploader,
                                                                   const QString &serverDirName,
                                                                   QObject *parent)
    : AbstractUploadStrategy(uploader, parent)
    , m_v1(new V1UploadStrategy(uploader, serverDirName, this))
{}

void FirmwareUploader::V2toV1DowngradeStrategy::uploadFirmware()
{
    Device *target = device();
    if (hasEnded() || !target)
        return;
    const AbstractBootloaderRepository *repository = m_uploader->m_repository;
    const QString path = repository ? repository->blFilename(target->deviceData(),
                                                             FirmwareVersionNumber(0, 0, 0, 0))
                                    : QString();
    const QByteArray image = bootloaderImage(path);
    if (image.isEmpty()) {
        qCWarning(lcFirmware) << "No v1 compatible bootloader available.";
        fail(tr("No downgrade compatible bootloader available."));
        return;
    }
    qCDebug(lcFirmware).noquote() << "Starting upload of bootloader" << path;
    auto *request
        = new FirmwareUploadRequest(target, FirmwareUploadRequest::Bootloader, image, 255);
    m_uploader->emitLog(tr("Downgrading the bootloader..."), tr("Downgrading BL..."));
    connect(request, &AbstractRequest::finished, this, [this] {
        if (!hasEnded())
            m_v1->uploadFirmware();
    });
    connect(request, &AbstractRequest::failed, this, [this](AbstractRequest::FailureReason reason) {
        qCWarning(lcFirmware) << "Bootloader downgrade failed, reason =" << int(reason);
        fail(tr("Bootloader downgrade failed."));
    });
    request->send();
}

} // namespace Lzk
