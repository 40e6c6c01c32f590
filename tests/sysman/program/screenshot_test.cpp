#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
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

} // namespace

TEST(SystemManagerOnX, startsShowsItsWindowAndQuitsWhenClosed)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not report a display";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QStringLiteral("ZKS_APPDATA_DIR"), tmp.filePath(QStringLiteral("data")));
    // The X platform's session-bus client leaks at exit with stacks the suppressions do not
    // always see; leaks of our own code are covered by the offscreen runs of the program.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZK_PROGRAM), {QStringLiteral("--log"), QStringLiteral("console")});
    ASSERT_TRUE(program.waitForStarted(10000));

    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZK_SCREENSHOT_DIR)));
    const QString png = QDir(QStringLiteral(ZK_SCREENSHOT_DIR)).filePath(QStringLiteral("system-manager.png"));
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ZK_XWINDOWTOOL), {QStringLiteral("Zelkora System"), png});
    ASSERT_TRUE(tool.waitForFinished(90000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();

    const bool ended = program.waitForFinished(30000);
    const QByteArray output = program.readAll();
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << output.constData();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output.constData();

    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 200);
    // The window background comes from the style sheet.
    EXPECT_EQ(image.pixelColor(5, image.height() - 5), QColor(0x01, 0x24, 0x30));
}
