#include <base/core/recordcodec.h>
#include <base/transport/tftppackets.h>
#include <base/transport/tftpserver.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <tests/base/transport/rununtil.h>
#include <tests/fakedevice/tftpclient.h>
#include <tests/support/logcapture.h>
#include <tests/support/tempfiles.h>

namespace {

using namespace Lzk;
using FakeDevice::BootLoaderTftpClient;
using FakeDevice::TftpClientKnobs;

const QHostAddress loopback(QStringLiteral("127.0.0.1"));
const QString imageName = QStringLiteral("firmware.bin");
constexpr int waitMs = 30000;

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 512) & 0xFF);
    return data;
}

// The server's signals as they reach the GUI thread.
struct Outcomes : QObject
{
    QList<QHostAddress> starting;
    QList<QHostAddress> finished;
    QList<QHostAddress> failed;
    QList<double> progress;
    int started = 0;
    int startFailed = 0;
};

// A server on a thread of its own, as the firmware uploader runs it, on a port the system
// chose.
class ServerOnThread
{
public:
    explicit ServerOnThread(std::unique_ptr<TftpServer> server)
        : m_server(std::move(server))
    {
        TftpServer *s = m_server.get();
        QObject::connect(s, &TftpServer::started, &outcomes, [this] { ++outcomes.started; });
        QObject::connect(
            s, &TftpServer::startFailed, &outcomes, [this] { ++outcomes.startFailed; });
        QObject::connect(s, &TftpServer::startingTransfer, &outcomes, [this](QHostAddress a) {
            outcomes.starting.append(a);
        });
        QObject::connect(s, &TftpServer::transferFinished, &outcomes, [this](QHostAddress a) {
            outcomes.finished.append(a);
        });
        QObject::connect(s, &TftpServer::transferFailed, &outcomes, [this](QHostAddress a) {
            outcomes.failed.append(a);
        });
        QObject::connect(
            s, &TftpServer::transferProgressed, &outcomes, [this](double progress, QHostAddress) {
                outcomes.progress.append(progress);
            });
        QObject::connect(&m_thread, &QThread::started, s, &TftpServer::start);
        // Direct: quit() is thread-safe, and the GUI thread is blocked in wait() by then.
        QObject::connect(s, &TftpServer::finished, &m_thread, &QThread::quit, Qt::DirectConnection);
        s->moveToThread(&m_thread);
        m_thread.start();
        ZkTest::runUntil([this] { return outcomes.started + outcomes.startFailed > 0; }, waitMs);
    }

    ~ServerOnThread()
    {
        QMetaObject::invokeMethod(m_server.get(), &TftpServer::stop, Qt::QueuedConnection);
        m_thread.wait();
        // Transfers still under way go with their server, on this thread now.
        m_server.reset();
    }

    quint16 port() const { return m_server->serverPort(); }

    Outcomes outcomes;

private:
    QThread m_thread;
    std::unique_ptr<TftpServer> m_server;
};

std::unique_ptr<ServerOnThread> serveImage(const QByteArray &image)
{
    return std::make_unique<ServerOnThread>(
        std::make_unique<TftpServer>(image, imageName, loopback, 0));
}

TEST(TftpServer, servesStandardClientsEveryFileSize)
{
    QTemporaryDir dir;
    const qsizetype sizes[] = {0, 511, 512, 1024, 1 << 20, Tftp::maxFileSize};
    for (const qsizetype size : sizes) {
        const QByteArray image = pattern(size);
        const QString path = ZkTest::writeFile(dir, imageName, image);
        ServerOnThread server(std::make_unique<TftpServer>(path, loopback, 0));
        ASSERT_EQ(server.outcomes.started, 1);
        const QString port = QString::number(server.port());
        const QString hpaOut = dir.filePath(QStringLiteral("hpa.bin"));
        const QString atftpOut = dir.filePath(QStringLiteral("atftp.bin"));
        struct Client
        {
            QString program;
            QStringList arguments;
            QString output;
        };
        const Client clients[] = {
            {QStringLiteral("tftp"),
             {QStringLiteral("-m"),
              QStringLiteral("binary"),
              loopback.toString(),
              port,
              QStringLiteral("-c"),
              QStringLiteral("get"),
              imageName,
              hpaOut},
             hpaOut},
            {QStringLiteral("atftp"),
             {QStringLiteral("--get"),
              QStringLiteral("-r"),
              imageName,
              QStringLiteral("-l"),
              atftpOut,
              loopback.toString(),
              port},
             atftpOut},
        };
        for (const Client &client : clients) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2 bytes").arg(client.program).arg(size).toStdString());
            ASSERT_FALSE(QStandardPaths::findExecutable(client.program).isEmpty());
            QFile::remove(client.output);
            const int finishedBefore = int(server.outcomes.finished.size());
            QProcess process;
            process.start(client.program, client.arguments);
            ASSERT_TRUE(process.waitForFinished(180000));
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_TRUE(ZkTest::readFile(client.output) == image);
            // The server's own end of it.
            EXPECT_TRUE(ZkTest::runUntil(
                [&] { return server.outcomes.finished.size() == finishedBefore + 1; }, waitMs));
        }
        EXPECT_TRUE(server.outcomes.failed.isEmpty());
    }
}

TEST(TftpServer, sendsBlocksInLockStepAndReportsProgress)
{
    struct Case
    {
        qsizetype size;
        QList<double> progress;
    };
    const Case cases[] = {
        {1024, {1.0 / 3, 2.0 / 3, 1.0}},
        {0, {1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const auto server = serveImage(pattern(c.size));
        BootLoaderTftpClient client(loopback, loopback, server->port(), imageName);
        client.start();
        ASSERT_TRUE(ZkTest::runUntil([&] { return !server->outcomes.finished.isEmpty(); }, waitMs));
        EXPECT_TRUE(client.isComplete());
        EXPECT_EQ(client.data(), pattern(c.size));
        EXPECT_EQ(client.dataPackets(), c.progress.size());
        EXPECT_EQ(server->outcomes.progress, c.progress);
        EXPECT_EQ(server->outcomes.starting, QList<QHostAddress>{loopback});
    }
}

// A client socket that speaks TFTP by hand.
class RawClient
{
public:
    explicit RawClient(const QHostAddress &address = loopback) { m_socket.bind(address, 0); }
    void send(const QByteArray &datagram, quint16 port)
    {
        m_socket.writeDatagram(datagram, loopback, port);
    }
    QNetworkDatagram next()
    {
        if (!ZkTest::runUntil([this] { return m_socket.hasPendingDatagrams(); }, waitMs))
            return {};
        return m_socket.receiveDatagram();
    }

private:
    QUdpSocket m_socket;
};

quint16 opcodeOf(const QNetworkDatagram &datagram)
{
    return readRecord<tTftpHeader>(datagram.data()).value_or(tTftpHeader{}).opcode.value();
}

quint16 blockOf(const QNetworkDatagram &datagram)
{
    return readRecord<tTftpHeader>(datagram.data()).value_or(tTftpHeader{}).block.value();
}

TEST(TftpServer, answersOnlyOctetReadRequestsForItsFile)
{
    ZkTest::LogCapture log;
    const auto server = serveImage(pattern(700));
    RawClient client;
    const struct
    {
        QByteArray request;
        QString warning;
    } refused[] = {
        {tftpRequest(Tftp::opWriteRequest, imageName, QStringLiteral("octet")),
         QStringLiteral("Received unsupported request, opcode: 2")},
        {tftpRequest(Tftp::opReadRequest, imageName, QStringLiteral("netascii")),
         QStringLiteral("Unsupported transfer mode, ignoring: netascii")},
        {tftpRequest(Tftp::opReadRequest, QStringLiteral("other.bin"), QStringLiteral("octet")),
         QStringLiteral("Request for unknown file: other.bin")},
        {tftpRequest(Tftp::opReadRequest, QStringLiteral("FIRMWARE.BIN"), QStringLiteral("octet")),
         QStringLiteral("Request for unknown file: FIRMWARE.BIN")},
        {QByteArray::fromHex("000161006F63"),
         QStringLiteral("Ignoring request, erroneous size: 6")},
        {QByteArray::fromHex("00016161616161616161"),
         QStringLiteral("Malformed request, ignoring:")},
        {QByteArray(200, '\1'), QStringLiteral("Ignoring request, erroneous size: 128")},
    };
    for (const auto &r : refused)
        client.send(r.request, server->port());
    // Mixed-case mode and an option field: served, with 512-byte blocks all the same.
    QByteArray good = tftpRequest(Tftp::opReadRequest, imageName, QStringLiteral("OcTeT"));
    good.append(QByteArrayLiteral("blksize\0"
                                  "1024\0"));
    client.send(good, server->port());

    // Requests are taken in order, so the first answer is to the last one.
    const QNetworkDatagram first = client.next();
    EXPECT_EQ(opcodeOf(first), Tftp::opData);
    EXPECT_EQ(blockOf(first), 1);
    EXPECT_EQ(first.data().size(), 4 + 512);
    EXPECT_NE(first.senderPort(), server->port());
    for (const auto &r : refused)
        EXPECT_TRUE(log.contains(r.warning)) << r.warning.toStdString();
    // The server's signals cross threads and may come after its first datagram.
    ZkTest::runUntil([&] { return !server->outcomes.starting.isEmpty(); }, waitMs);
    EXPECT_EQ(server->outcomes.starting.size(), 1);
}

TEST(TftpServer, ignoresStrayAndOutOfOrderAcknowledgements)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.protocol.debug=true"));
    const auto server = serveImage(pattern(1500));
    RawClient client;
    client.send(tftpRequest(Tftp::opReadRequest, imageName, QStringLiteral("octet")),
                server->port());
    const QNetworkDatagram block1 = client.next();
    ASSERT_EQ(blockOf(block1), 1);
    const quint16 transferPort = block1.senderPort();
    RawClient stranger;
    stranger.send(tftpPacket(Tftp::opAck, 1), transferPort);
    client.send(tftpPacket(Tftp::opAck, 0), transferPort);
    client.send(tftpPacket(Tftp::opAck, 3), transferPort);
    client.send(tftpPacket(Tftp::opAck, 1), transferPort);
    const QNetworkDatagram block2 = client.next();
    EXPECT_EQ(blockOf(block2), 2);
    EXPECT_EQ(block2.data().mid(4), pattern(1500).mid(512, 512));
    EXPECT_TRUE(log.contains(QStringLiteral("Received repeated ack for block # 0 . Ignoring.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Received ack for unsent block # 3 . Ignoring.")));
    EXPECT_EQ(server->outcomes.progress, QList<double>{1.0 / 3});
}

TEST(TftpServer, misbehavingBootLoadersGetTheirOutcome)
{
    const QByteArray image = pattern(3 * 512 + 100);
    enum class Outcome { Finished, Failed, Unanswered };
    struct Case
    {
        const char *name;
        TftpClientKnobs knobs;
        Outcome outcome;
        int block;    // a block whose receipts are counted
        int receipts; // how often it arrived
    };
    TftpClientKnobs silent;
    silent.stopAckingAfter = 0;
    TftpClientKnobs stopsAt2;
    stopsAt2.stopAckingAfter = 2;
    TftpClientKnobs repeats;
    repeats.repeatAcks = true;
    TftpClientKnobs skips;
    skips.skipAckOf = 2;
    TftpClientKnobs otherPort;
    otherPort.ackFromOtherPort = true;
    TftpClientKnobs errors;
    errors.errorAt = 2;
    TftpClientKnobs netascii;
    netascii.mode = QStringLiteral("netascii");
    const Case cases[] = {
        // A block is sent once and resent five times before the transfer fails.
        {"never acknowledges", silent, Outcome::Failed, 1, 6},
        {"stops after block 2", stopsAt2, Outcome::Failed, 3, 6},
        {"repeats every acknowledgement", repeats, Outcome::Finished, 2, 1},
        {"skips one acknowledgement", skips, Outcome::Finished, 2, 2},
        {"acknowledges from another port", otherPort, Outcome::Failed, 1, 6},
        // An error packet is not understood: the block goes on being resent.
        {"sends an error packet", errors, Outcome::Failed, 2, 6},
        // Asked again and again, never answered.
        {"asks for netascii", netascii, Outcome::Unanswered, 1, 0},
    };
    const auto server = serveImage(image);
    std::vector<std::unique_ptr<BootLoaderTftpClient>> clients;
    const auto addressOf
        = [](int index) { return QHostAddress(QStringLiteral("127.0.0.%1").arg(20 + index)); };
    // Each from an address of its own, all at once.
    for (const Case &c : cases) {
        clients.push_back(std::make_unique<BootLoaderTftpClient>(
            addressOf(int(clients.size())), loopback, server->port(), imageName, c.knobs));
        clients.back()->start();
    }
    const auto answered = std::count_if(std::begin(cases), std::end(cases), [](const Case &c) {
        return c.outcome != Outcome::Unanswered;
    });
    ASSERT_TRUE(ZkTest::runUntil(
        [&] {
            return server->outcomes.finished.size() + server->outcomes.failed.size() == answered;
        },
        waitMs));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const BootLoaderTftpClient &client = *clients.at(i);
        EXPECT_EQ(client.isComplete(), c.outcome == Outcome::Finished);
        EXPECT_EQ(server->outcomes.finished.contains(addressOf(i)), c.outcome == Outcome::Finished);
        EXPECT_EQ(server->outcomes.failed.contains(addressOf(i)), c.outcome == Outcome::Failed);
        EXPECT_EQ(server->outcomes.starting.contains(addressOf(i)),
                  c.outcome != Outcome::Unanswered);
        EXPECT_EQ(client.receipts(c.block), c.receipts);
        if (c.outcome == Outcome::Finished) {
            EXPECT_EQ(client.data(), image);
        }
        if (c.outcome == Outcome::Unanswered) {
            EXPECT_GT(client.requestsSent(), 1);
            EXPECT_EQ(client.dataPackets(), 0);
        }
    }
}

TEST(TftpServer, servesARestartedClientOnceTheOldTransferFailed)
{
    ZkTest::LogCapture log;
    const QByteArray image = pattern(5 * 512 + 3);
    const auto server = serveImage(image);
    TftpClientKnobs restarts;
    restarts.restartAfter = 2;
    BootLoaderTftpClient client(loopback, loopback, server->port(), imageName, restarts);
    client.start();
    ASSERT_TRUE(ZkTest::runUntil([&] { return client.isComplete(); }, waitMs));
    EXPECT_EQ(client.data(), image);
    // The server's signals cross threads in order: once it reports the end, both starts are in.
    ASSERT_TRUE(ZkTest::runUntil([&] { return !server->outcomes.finished.isEmpty(); }, waitMs));
    EXPECT_EQ(server->outcomes.failed, QList<QHostAddress>{loopback});
    EXPECT_EQ(server->outcomes.starting.size(), 2);
    EXPECT_GT(client.requestsSent(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "There is already one transfer going on to 127.0.0.1 . Ignoring this request")));
}

TEST(TftpServer, answersOnlyTheDeviceWhenToldItsAddress)
{
    ZkTest::LogCapture log;
    auto tftp = std::make_unique<TftpServer>(pattern(10), imageName, loopback, 0);
    tftp->setClientAddress(QHostAddress(QStringLiteral("127.0.0.2")));
    ServerOnThread server(std::move(tftp));
    RawClient other(QHostAddress(QStringLiteral("127.0.0.3")));
    RawClient device(QHostAddress(QStringLiteral("127.0.0.2")));
    const QByteArray request = tftpRequest(Tftp::opReadRequest, imageName, QStringLiteral("octet"));
    other.send(request, server.port());
    device.send(request, server.port());
    EXPECT_EQ(blockOf(device.next()), 1);
    ZkTest::runUntil([&] { return !server.outcomes.starting.isEmpty(); }, waitMs);
    EXPECT_EQ(server.outcomes.starting,
              QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2"))});
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring request from 127.0.0.3")));
}

TEST(TftpServer, failsToStartRatherThanServeWhatItCannot)
{
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).absoluteFilePath(QStringLiteral("firmware.bin"));
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(loopback, 0));
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<TftpServer>()> make;
        QString warning;
    };
    const Case cases[] = {
        {"unreadable file",
         [&] { return std::make_unique<TftpServer>(missing, loopback, 0); },
         QStringLiteral("Failed to open file: ") + missing},
        {"file too large for 16-bit block numbers",
         [] {
             return std::make_unique<TftpServer>(
                 QByteArray(Tftp::maxFileSize + 1, 'z'), imageName, loopback, 0);
         },
         QStringLiteral("Cannot serve")},
        {"port taken",
         [&] {
             return std::make_unique<TftpServer>(
                 pattern(4), imageName, loopback, taken.localPort());
         },
         QStringLiteral("Failed to bind TFTP socket on port %1 :").arg(taken.localPort())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log;
        ServerOnThread server(c.make());
        EXPECT_EQ(server.outcomes.startFailed, 1);
        EXPECT_EQ(server.outcomes.started, 0);
        EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
    }
}

} // namespace
