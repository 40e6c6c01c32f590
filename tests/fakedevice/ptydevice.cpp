#include "ptydevice.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace Lzk::FakeDevice {

namespace {

constexpr int paceTickMs = 10;

void makeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
    }
}

void makeNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

FdDevice::FdDevice(int fd, QObject *parent)
    : QIODevice(parent)
    , m_fd(fd)
    , m_readNotifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    , m_writeNotifier(new QSocketNotifier(fd, QSocketNotifier::Write, this))
    , m_paceTimer(new QTimer(this))
{
    makeNonBlocking(fd);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &FdDevice::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &FdDevice::drain);
    connect(m_paceTimer, &QTimer::timeout, this, &FdDevice::drain);
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

FdDevice::~FdDevice()
{
    closeFd();
}

std::unique_ptr<FdDevice> FdDevice::openPathUP(const QString &path, QString *error)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        return nullptr;
    }
    makeRaw(fd);
    return std::make_unique<FdDevice>(fd);
}

qint64 FdDevice::bytesAvailable() const
{
    return m_incoming.size() + QIODevice::bytesAvailable();
}

void FdDevice::close()
{
    closeFd();
    QIODevice::close();
}

void FdDevice::setPaceBytesPerSecond(int bytesPerSecond)
{
    m_paceBytesPerSecond = bytesPerSecond;
    if (bytesPerSecond > 0)
        m_paceTimer->start(paceTickMs);
    else
        m_paceTimer->stop();
}

qint64 FdDevice::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, m_incoming.size());
    std::copy_n(m_incoming.constData(), n, data);
    m_incoming.remove(0, n);
    return n;
}

qint64 FdDevice::writeData(const char *data, qint64 size)
{
    if (m_fd < 0)
        return -1;
    m_outgoing.append(data, size);
    if (m_paceBytesPerSecond == 0)
        drain();
    return size;
}

void FdDevice::onReadable()
{
    char buffer[4096];
    bool got = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_incoming.append(buffer, n);
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a hang-up (EIO once the other side closed): nothing more will come,
        // and the notifier would fire forever.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            m_readNotifier->setEnabled(false);
        break;
    }
    if (got)
        emit readyRead();
}

void FdDevice::drain()
{
    if (m_fd < 0 || m_outgoing.isEmpty()) {
        m_writeNotifier->setEnabled(false);
        return;
    }
    qsizetype budget = m_outgoing.size();
    if (m_paceBytesPerSecond > 0)
        budget = std::min<qsizetype>(budget, m_paceBytesPerSecond * paceTickMs / 1000);
    qsizetype written = 0;
    while (written < budget) {
        const ssize_t n = ::write(m_fd, m_outgoing.constData() + written, budget - written);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    m_outgoing.remove(0, written);
    if (written > 0)
        emit bytesWritten(written);
    // Unpaced output waits for the descriptor; paced output for the next tick.
    m_writeNotifier->setEnabled(m_paceBytesPerSecond == 0 && !m_outgoing.isEmpty());
}

void FdDevice::closeFd()
{
    if (m_fd < 0)
        return;
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_paceTimer->stop();
    ::close(m_fd);
    m_fd = -1;
}

PtyPair::PtyPair()
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return;
    makeRaw(slave);
    char name[256] = {};
    if (ttyname_r(slave, name, sizeof name) != 0) {
        ::close(master);
        ::close(slave);
        return;
    }
    m_slaveFd = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    m_master = std::make_unique<FdDevice>(master);
}

PtyPair::~PtyPair()
{
    m_master.reset();
    if (m_slaveFd >= 0)
        ::close(m_slaveFd);
}

void PtyPair::closeMaster()
{
    if (m_master)
        m_master->close();
}

} // namespace Lzk::FakeDevice
