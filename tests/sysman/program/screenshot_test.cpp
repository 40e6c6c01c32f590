#include <app/core/config.h>
#include <app/shell/application.h>

#include "isolation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>

namespace {

// A private X server on a display it picks itself; stopped with the test.
class XServer
{
public:
    XServer()
    {
        m_process.start(QStringLiteral(ZK_XVFB),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        while (m_process.waitForReadyRead(20000)) {
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains('\n')) {
                m_display = QStringLiteral(":") + QString::fromLatin1(m_output.trimmed());
                break;
            }
        }
    }
    ~XServer()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_display;
};

// The program's environment on the given display, with its own temporary and data folders.
QProcessEnvironment programEnvironment(const QString &display, const QTemporaryDir &tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QStringLiteral("ZKS_APPDATA_DIR"), tmp.filePath(QStringLiteral("data")));
    // The X platform's session-bus client leaks at exit with stacks the suppressions do not
    // always see; leaks of our own code are covered by the offscreen runs of the program.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
    return env;
}

// Saves the window with the title to the PNG and closes it; empty when that worked.
QByteArray grabAndClose(const QProcessEnvironment &env, const QString &title, const QString &png)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ZK_XWINDOWTOOL), {title, png});
    if (!tool.waitForFinished(90000))
        return "the window tool did not end";
    return tool.exitCode() == 0 ? QByteArray() : tool.readAllStandardError();
}

bool startProgram(QProcess &program, const QProcessEnvironment &env)
{
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZK_PROGRAM), {QStringLiteral("--log"), QStringLiteral("console")});
    return program.waitForStarted(10000);
}

// False, with the program killed, when it runs on for half a minute.
bool waitForEnd(QProcess &program, QByteArray &output)
{
    const bool ended = program.waitForFinished(30000);
    output = program.readAll();
    if (!ended)
        program.kill();
    return ended;
}

QString screenshotPath(const QString &name)
{
    EXPECT_TRUE(QDir().mkpath(QStringLiteral(ZK_SCREENSHOT_DIR)));
    return QDir(QStringLiteral(ZK_SCREENSHOT_DIR)).filePath(name);
}

} // namespace

TEST(SystemManagerOnX, startsShowsItsWindowAndQuitsWhenClosed)
{
    ZK_SKIP_UNLESS_ISOLATED();
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not report a display";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QProcessEnvironment env = programEnvironment(server.display(), tmp);

    QProcess program;
    ASSERT_TRUE(startProgram(program, env));

    const QString png = screenshotPath(QStringLiteral("system-manager.png"));
    EXPECT_EQ(grabAndClose(env, QStringLiteral("Zelkora System"), png), QByteArray());

    QByteArray output;
    ASSERT_TRUE(waitForEnd(program, output)) << output.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output.constData();

    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 200);
    // The window background comes from the style sheet.
    EXPECT_EQ(image.pixelColor(5, image.height() - 5), QColor(0x01, 0x24, 0x30));
}

// A first start that holds the instance but does not answer: the second start says so in a
// box and ends with -1 once the box is closed.
TEST(SystemManagerOnX, silentFirstInstanceGivesNotRespondingAndMinusOne)
{
    ZK_SKIP_UNLESS_ISOLATED();
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not report a display";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QProcessEnvironment env = programEnvironment(server.display(), tmp);

    // The instance key lives in the temporary folder; hold it as a primary would, listening nowhere.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const QString key = Lzk::Application::instanceKey(Config::BrandName, Config::AppName);
    QSharedMemory holder(key);
    bool held = holder.create(1);
    if (!held) {
        // A segment left by a killed process of another run may share the system key.
        QSharedMemory stale(key);
        if (stale.attach())
            stale.detach();
        held = holder.create(1);
    }
    qputenv("TMPDIR", oldTmp);
    ASSERT_TRUE(held) << holder.errorString().toStdString();

    QProcess program;
    ASSERT_TRUE(startProgram(program, env));

    const QString title = QStringLiteral("%1 Not Responding").arg(QLatin1String(Config::FullAppName));
    EXPECT_EQ(grabAndClose(env, title, screenshotPath(QStringLiteral("not-responding.png"))), QByteArray());
    QByteArray output;
    ASSERT_TRUE(waitForEnd(program, output)) << output.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 255) << output.constData();
}
