#pragma once

#include "firmwareuploader.h"

#include <base/requests/abstractrequest.h>

#include <QHostAddress>
#include <QPointer>
#include <QTemporaryDir>

class QThread;
class QTimer;

namespace Lzk {

class FirmwareVersionRequest;
class SimpleCommandRequest;
class TftpServer;

// Moves the image into the device for one upload and tells the uploader how it ended.
class FirmwareUploader::AbstractUploadStrategy : public QObject
{
    Q_OBJECT
public:
    explicit AbstractUploadStrategy(FirmwareUploader *uploader, QObject *parent = nullptr);

    virtual void uploadFirmware() = 0;

protected:
    // Ends the procedure with UploadFailed; only the first call acts, so parallel failures
    // report once.
    void fail(const QString &message, const QString &title = QString());
    // True once failed or when the uploader is gone: nothing more may happen.
    bool hasEnded() const { return m_failed || !m_uploader; }
    Device *device() const;
    QString htmlName() const;

    QPointer<FirmwareUploader> m_uploader;

private:
    bool m_failed = false;
};

// The device's boot loader fetches "firmware.bin" by TFTP from a server on a thread of its own.
class FirmwareUploader::V1UploadStrategy final : public AbstractUploadStrategy
{
    Q_OBJECT
public:
    static constexpr const char *imageName = "firmware.bin";

    V1UploadStrategy(FirmwareUploader *uploader,
                     const QString &serverDirName,
                     QObject *parent = nullptr);
    ~V1UploadStrategy() override;

    void uploadFirmware() override;
    // "firmware.bin" in the server directory, freshly written; returns its path.
    QString dropFirmwareToServerDir();

private:
    void onServerStarted();
    void onTransferStarted();
    void onTransferFinished();
    void onFirmwareUploadFailed();
    void onServerInitFailed();
    void onFirmwareUploadInitFailed();
    void onServerThreadFinished();
    void stopServer();

    QTimer *m_initTimer = nullptr; // child
    QPointer<SimpleCommandRequest> m_switchRequest;
    QPointer<TftpServer> m_server; // lives on the server thread, deleted when it ends
    QPointer<QThread> m_serverThread;
    QTemporaryDir m_serverDir;
    bool m_stopping = false;
};

// Boot loaders and firmware by block transfer, then the install and the restart watch.
class FirmwareUploader::V2UploadStrategy final : public AbstractUploadStrategy
{
    Q_OBJECT
public:
    enum class Phase { Before, After };

    explicit V2UploadStrategy(FirmwareUploader *uploader, QObject *parent = nullptr);

    void uploadFirmware() override;

    // How long a device has to go offline and come back after the install trigger.
    static int
    restartTimeoutMs(int timeoutIntervalMs, const QHostAddress &address, int linkLocalGraceMs);

private:
    void sendVersionRequest(Phase phase);
    void checkBootloaders(const FirmwareVersionRequest &versions, Phase phase);
    void componentDone(Phase phase);
    void transferFirmware();
    void triggerInstall();
    void startRestartWatch();
    void onOnlineStateChanged();
    void onRestartTimeout();
    void complete();

    QTimer *m_restartTimer = nullptr; // child
    int m_countdown = -1;
};

// A version-1 boot loader by block transfer first, then the version-1 road.
class FirmwareUploader::V2toV1DowngradeStrategy final : public AbstractUploadStrategy
{
    Q_OBJECT
public:
    V2toV1DowngradeStrategy(FirmwareUploader *uploader,
                            const QString &serverDirName,
                            QObject *parent = nullptr);

    void uploadFirmware() override;

private:
    V1UploadStrategy *m_v1 = nullptr; // child
};

} // namespace Lzk
