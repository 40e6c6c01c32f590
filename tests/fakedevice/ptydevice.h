#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace Lzk::FakeDevice {

// A QIODevice over a non-blocking file descriptor (a pseudo-terminal master, or a terminal
// opened by path), driven by socket notifiers. Writes are buffered and drained as the
// descriptor takes them, optionally paced to a byte rate like a real serial line.
class FdDevice final : public QIODevice
{
    Q_OBJECT
public:
    // Takes ownership of `fd`.
    explicit FdDevice(int fd, QObject *parent = nullptr);
    ~FdDevice() override;

    // A terminal by path, in raw mode; null with `error` set when it does not open.
    static std::unique_ptr<FdDevice> openPathUP(const QString &path, QString *error = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override { return m_outgoing.size(); }
    void close() override;

    // 0: as fast as the descriptor takes bytes. A 115200 baud line moves 11,520 bytes/s.
    void setPaceBytesPerSecond(int bytesPerSecond);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void onReadable();
    void drain();
    void closeFd();

    int m_fd = -1;
    QSocketNotifier *m_readNotifier = nullptr;  // child
    QSocketNotifier *m_writeNotifier = nullptr; // child
    QTimer *m_paceTimer = nullptr;              // child
    QByteArray m_incoming;
    QByteArray m_outgoing;
    int m_paceBytesPerSecond = 0;
};

// A pseudo-terminal: the master as a device for the fake, the slave's path for the program.
// The slave stays open (raw) while the pair lives, so the master never reads a hang-up
// before the program opens its side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master != nullptr; }
    FdDevice *master() const { return m_master.get(); }
    QString slavePath() const { return m_slavePath; }
    // Closes the master side, as when the device goes away.
    void closeMaster();

private:
    std::unique_ptr<FdDevice> m_master;
    QString m_slavePath;
    int m_slaveFd = -1;
};

} // namespace Lzk::FakeDevice
