#pragma once

#include <base/transport/tftpserver.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

namespace Lzk {

class AbstractBootloaderRepository;
class Device;
class PresetBackup;

// Updates the firmware of one device: identifies the file, hands the transfer to a strategy by
// the device's message version and the file type, waits for the device to come back and
// reports progress, HTML log steps and one final status. One update at a time.
class FirmwareUploader final : public QObject
{
    Q_OBJECT
public:
    enum Status { NotStarted = 0, UploadFailed = 1, NotCompleted = 2, Succeeded = 3 };
    Q_ENUM(Status)

    enum FirmwareType { EncryptedSfwu = 0, PlainSfwu = 1, RawImage = 2, Unidentified = 3 };
    Q_ENUM(FirmwareType)

    enum FirmwareFamily {
        FamilyIxo = 0,
        FamilyQmv = 1,
        FamilyZpr = 2,
        FamilyRwt = 3,
        FamilyGxn = 4,
        FamilyGxp = 5,
        FamilyNone = 6,
    };
    Q_ENUM(FirmwareFamily)

    enum class State { Idle = 0, BackingUp = 1, Uploading = 2, Finishing = 3 };
    Q_ENUM(State)

    // Waits and the TFTP port; tests shorten the waits and pick a free port.
    struct TransferSettings
    {
        quint16 tftpPort = TftpServer::defaultPort;
        // A version-1 device must start its download within this time.
        int tftpInitTimeoutMs = 10000;
        // Extra time a device on a link-local address gets to restart.
        int linkLocalGraceMs = 30000;
    };

    class AbstractUploadStrategy;
    class V1UploadStrategy;
    class V2UploadStrategy;
    class V2toV1DowngradeStrategy;

    static constexpr int defaultTimeoutMs = 30000;
    static constexpr qsizetype sfwuHeadSize = 8;

    FirmwareUploader(const QString &serverDirName,
                     const AbstractBootloaderRepository *repository,
                     QObject *parent = nullptr);
    ~FirmwareUploader() override;

    static int getFirmwareType(const QString &path);
    // Writes the source without its 8-byte head; false when nothing was written.
    static bool dropSfwuFirmwareTo(const QString &sourcePath, const QString &targetPath);

    void setFirmwareFile(const QString &path);
    void setTimeoutInterval(int timeoutMs);
    int timeoutInterval() const { return m_timeoutMs; }
    void setTransferSettings(const TransferSettings &settings) { m_settings = settings; }
    const TransferSettings &transferSettings() const { return m_settings; }
    // An unidentified file is refused unless this is set: the device could take anything.
    void setAllowUnidentified(bool allow) { m_allowUnidentified = allow; }

    QString firmwareFilename() const;
    FirmwareType firmwareType() const { return m_firmwareType; }
    FirmwareFamily firmwareFamily() const { return m_firmwareFamily; }
    State state() const { return m_state; }
    Status status() const { return m_status; }
    QString lastLogTitle() const { return m_logTitle; }
    QString lastLogText() const { return m_logText; }

    // With waitForDevice false the procedure succeeds once the transfer is through. A backup
    // secures the device's presets first and restores them once the device is back.
    void performUpdateProcedure(Device *device, PresetBackup *backup, bool waitForDevice = true);
    void performUpdateProcedure(Device *device, bool waitForDevice = true)
    {
        performUpdateProcedure(device, nullptr, waitForDevice);
    }
    bool backupAvailable() const;

    // The whole file; an encrypted container decrypted by the repository.
    QByteArray readFwBinary() const;

signals:
    void finished(Lzk::FirmwareUploader::Status status);
    void transferProgressed(double progress);
    void logOutputAvailable(const QString &html);

private:
    // The strategies, nested classes, reach these members directly.
    void emitLog(const QString &html, const QString &title);
    void uploadFirmware();
    void reportUploadProgress(double progress);
    void reportUploadFinished();
    void finishUpdate();
    void onDeviceDataChanged();
    void onDeviceBackOnline();
    void onDeviceNotComingBack();
    void reportSuccess();
    void connectPresetBackup();
    void onPresetBackupProgressed(double progress);
    void onPresetBackupFailed();
    void onPresetRestoreFailed();
    // Ends the procedure with status; state Idle first.
    void end(Status status);
    // The device name for HTML texts.
    QString htmlName() const;

    int m_timeoutMs = defaultTimeoutMs;
    QString m_serverDirName;
    QPointer<Device> m_device;
    const AbstractBootloaderRepository *m_repository = nullptr; // not owned
    QString m_deviceName;
    QTimer *m_waitTimer = nullptr; // child
    QMetaObject::Connection m_stepConnection;
    QPointer<AbstractUploadStrategy> m_strategy; // deleted later when replaced or on destruction
    State m_state = State::Idle;
    Status m_status = Succeeded;
    double m_progress = 0.0;
    QString m_logText;
    QString m_logTitle;
    QString m_firmwarePath;
    FirmwareType m_firmwareType = Unidentified;
    FirmwareFamily m_firmwareFamily = FamilyNone;
    bool m_waitForDevice = true;
    bool m_allowUnidentified = false;
    TransferSettings m_settings;
    // Share of the progress bar for the backup and again for the restore; 0 without backup.
    double m_backupShare = 0.0;
    QPointer<PresetBackup> m_backup; // the caller's
    QList<QMetaObject::Connection> m_backupConnections;
};

} // namespace Lzk
