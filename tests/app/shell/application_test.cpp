#include <app/shell/application.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every child gets its own temporary folder: the local socket and the shared-memory key file
// live there, so runs of the tests never meet each other or a running program.
class ApplicationProbe : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }

    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(ZK_APP_PROBE), args);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    static QByteArray readLine(QProcess &process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20000))
                return {};
        }
        return process.readLine().trimmed();
    }

    static QByteArray runToEnd(QProcess &process)
    {
        EXPECT_TRUE(process.waitForFinished(20000));
        return process.readAllStandardOutput();
    }

    QString serverPath(const QString &appName) const
    {
        return QDir(m_tmp.path()).filePath(Lzk::Application::instanceKey(QStringLiteral("ZkTest"), appName));
    }

    QTemporaryDir m_tmp;
};

} // namespace

TEST(ApplicationKey, dependsOnNamesAndIsSafeForFileNames)
{
    const QString key = Lzk::Application::instanceKey(QStringLiteral("Zelkora"), QStringLiteral("System"));
    EXPECT_EQ(key.size(), 44);
    EXPECT_FALSE(key.contains(QLatin1Char('/')));
    EXPECT_EQ(key, Lzk::Application::instanceKey(QStringLiteral("Zelkora"), QStringLiteral("System")));
    EXPECT_NE(key, Lzk::Application::instanceKey(QStringLiteral("Zelkora"), QStringLiteral("Other")));
}

TEST_F(ApplicationProbe, secondStartOfTheSameNameHandsItsMessageToTheFirst)
{
    auto first = start({QStringLiteral("listen"), QStringLiteral("A")});
    ASSERT_EQ(readLine(*first), QByteArray("primary"));

    auto other = start({QStringLiteral("listen"), QStringLiteral("B")});
    EXPECT_EQ(readLine(*other), QByteArray("primary")); // another name is independent
    other->kill();
    other->waitForFinished();

    auto second = start({QStringLiteral("listen"), QStringLiteral("A")});
    EXPECT_EQ(readLine(*second), QByteArray("secondary"));
    runToEnd(*second);

    auto sender = start({QStringLiteral("send"), QStringLiteral("A"), QStringLiteral("open:/tmp/x y.zud")});
    runToEnd(*sender);
    EXPECT_EQ(sender->exitCode(), 0);
    EXPECT_EQ(readLine(*first), QByteArray("message:open:/tmp/x y.zud"));
    runToEnd(*first);
}

TEST_F(ApplicationProbe, messageInTwoPartsArrivesWhole)
{
    auto first = start({QStringLiteral("listen"), QStringLiteral("A")});
    ASSERT_EQ(readLine(*first), QByteArray("primary"));

    QLocalSocket socket;
    socket.connectToServer(serverPath(QStringLiteral("A")));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("open:/pa");
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    QTest::qWait(200);
    socket.write("th");
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();

    EXPECT_EQ(readLine(*first), QByteArray("message:open:/path"));
    const QByteArray rest = runToEnd(*first);
    EXPECT_FALSE(rest.contains("message:")) << rest.constData();
}

TEST_F(ApplicationProbe, sendFailsWhenThePrimaryDoesNotListen)
{
    // This process holds the segment of the key but runs no server: a start is secondary and
    // finds nobody to answer.
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_tmp.path().toUtf8());
    const QString key = Lzk::Application::instanceKey(QStringLiteral("ZkTest"), QStringLiteral("Silent"));
    QSharedMemory segment(key);
    bool created = segment.create(1);
    if (!created) {
        // A segment left by a killed process of another run may share the system key.
        QSharedMemory stale(key);
        if (stale.attach())
            stale.detach();
        created = segment.create(1);
    }
    qputenv("TMPDIR", savedTmp);
    ASSERT_TRUE(created) << segment.errorString().toStdString();

    auto listener = start({QStringLiteral("listen"), QStringLiteral("Silent")});
    EXPECT_EQ(readLine(*listener), QByteArray("secondary"));
    runToEnd(*listener);
    auto sender = start({QStringLiteral("send"), QStringLiteral("Silent"), QStringLiteral("raise")});
    runToEnd(*sender);
    EXPECT_EQ(sender->exitCode(), 3);
}

TEST_F(ApplicationProbe, startAfterAKilledPrimaryIsPrimary)
{
    auto killed = start({QStringLiteral("listen"), QStringLiteral("Killed")});
    ASSERT_EQ(readLine(*killed), QByteArray("primary"));
    killed->kill(); // leaves its segment and socket behind
    killed->waitForFinished();

    auto next = start({QStringLiteral("listen"), QStringLiteral("Killed")});
    EXPECT_EQ(readLine(*next), QByteArray("primary"));
    // A message ends it cleanly, so it leaves nothing behind in turn.
    auto sender = start({QStringLiteral("send"), QStringLiteral("Killed"), QStringLiteral("raise")});
    runToEnd(*sender);
    EXPECT_EQ(readLine(*next), QByteArray("message:raise"));
    runToEnd(*next);
}

TEST_F(ApplicationProbe, stringThrownInASlotShowsTheBoxAndExitsWithOne)
{
    auto probe = start({QStringLiteral("throw")});
    const QByteArray out = runToEnd(*probe);
    EXPECT_TRUE(out.contains("title:Something has gone wrong...")) << out.constData();
    EXPECT_TRUE(out.contains("text:Tell this to the support team, they may be able to help you:\n\"boom \xc3\xa4\""))
        << out.constData();
    EXPECT_TRUE(out.contains("exit:1")) << out.constData();
}

TEST_F(ApplicationProbe, fileOpenEventGivesOneRequest)
{
    auto probe = start({QStringLiteral("fileopen")});
    const QByteArray out = runToEnd(*probe);
    EXPECT_TRUE(out.contains("file:/tmp/a.zud")) << out.constData();
    EXPECT_TRUE(out.contains("requests:1")) << out.constData();
}
