#include <base/transport/tftpserver.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <memory>

namespace {

using namespace Lzk;

const QHostAddress loopback(QStringLiteral("127.0.0.1"));
const QString imageName = QStringLiteral("firmware.bin");
constexpr qsizetype imageSize = 4 << 20;

QByteArray randomImage()
{
    QByteArray data(imageSize, '\0');
    QRandomGenerator random(69);
    for (char &byte : data)
        byte = char(random.bounded(256));
    return data;
}

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(loopback, 0);
    return probe.localPort();
}

// One download by the standard client; false when it failed or fetched something else.
bool fetch(quint16 port, const QString &output, const QByteArray &expected)
{
    QFile::remove(output);
    QProcess client;
    client.start(QStringLiteral("tftp"),
                 {QStringLiteral("-m"),
                  QStringLiteral("binary"),
                  loopback.toString(),
                  QString::number(port),
                  QStringLiteral("-c"),
                  QStringLiteral("get"),
                  imageName,
                  output});
    if (!client.waitForFinished(120000) || client.exitCode() != 0)
        return false;
    QFile file(output);
    return file.open(QIODevice::ReadOnly) && file.readAll() == expected;
}

// Our server on its own thread, as the firmware uploader runs it.
void BM_TftpServer_serve4MiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray image = randomImage();
    const quint16 port = freePort();
    auto server = std::make_unique<TftpServer>(image, imageName, loopback, port);
    QThread thread;
    QObject::connect(&thread, &QThread::started, server.get(), &TftpServer::start);
    QObject::connect(
        server.get(), &TftpServer::finished, &thread, &QThread::quit, Qt::DirectConnection);
    server->moveToThread(&thread);
    thread.start();
    while (server->serverPort() == 0 && thread.isRunning())
        QThread::msleep(1);

    const QString output = dir.filePath(QStringLiteral("out.bin"));
    for (auto _ : state) {
        if (!fetch(port, output, image)) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * imageSize);
    QMetaObject::invokeMethod(server.get(), &TftpServer::stop, Qt::QueuedConnection);
    thread.wait();
}
BENCHMARK(BM_TftpServer_serve4MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Debian daemon serving the same file, for comparison. It is unpacked (never installed)
// beside the benchmark program on first use and run in the foreground.
void BM_InTftpd_serve4MiB(benchmark::State &state)
{
    const QDir benchDir(QCoreApplication::applicationDirPath());
    const QString unpacked = benchDir.absoluteFilePath(QStringLiteral("tftpd-hpa"));
    const QString daemon = unpacked + QStringLiteral("/usr/sbin/in.tftpd");
    if (!QFile::exists(daemon)) {
        const QString script = benchDir.absoluteFilePath(QStringLiteral(ZK_FETCH_TFTPD_SCRIPT));
        if (QProcess::execute(script, {unpacked}) != 0 || !QFile::exists(daemon)) {
            state.SkipWithError("in.tftpd not available (fetch-tftpd.sh failed)");
            return;
        }
    }
    QTemporaryDir dir;
    const QByteArray image = randomImage();
    // The daemon drops to an unprivileged user, which must reach the file.
    QFile::setPermissions(dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                              | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString served = dir.filePath(imageName);
    {
        QFile file(served);
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != imageSize) {
            state.SkipWithError("cannot write the image");
            return;
        }
    }
    QFile::setPermissions(served, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
    const quint16 port = freePort();
    QProcess tftpd;
    tftpd.start(daemon,
                {QStringLiteral("--listen"),
                 QStringLiteral("--foreground"),
                 QStringLiteral("--address"),
                 QStringLiteral("%1:%2").arg(loopback.toString()).arg(port),
                 QStringLiteral("--secure"),
                 dir.path()});
    if (!tftpd.waitForStarted(10000)) {
        state.SkipWithError("in.tftpd did not start");
        return;
    }
    QThread::msleep(200);

    const QString output = QDir::temp().filePath(QStringLiteral("zk-intftpd-%1.bin").arg(port));
    for (auto _ : state) {
        if (!fetch(port, output, image)) {
            state.SkipWithError(
                qPrintable(QStringLiteral("download failed: %1")
                               .arg(QString::fromLocal8Bit(tftpd.readAllStandardError()))));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * imageSize);
    QFile::remove(output);
    tftpd.terminate();
    tftpd.waitForFinished(5000);
}
BENCHMARK(BM_InTftpd_serve4MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
