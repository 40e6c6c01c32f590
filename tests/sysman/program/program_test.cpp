#include "isolation.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Starts the built program offscreen with console logging. Its own temporary folder keeps
// the single-instance key apart from other runs; its own data folder keeps logs apart.
class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZK_SKIP_UNLESS_ISOLATED();
        ASSERT_TRUE(m_tmp.isValid());
    }

    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
        env.insert(QStringLiteral("ZKS_APPDATA_DIR"), m_tmp.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zk.app.*=true"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_tmp.path());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(ZK_PROGRAM), QStringList{QStringLiteral("--log"), QStringLiteral("console")} + args);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Reads until the output holds the text; false when the program ends or stays silent.
    static bool waitForOutput(QProcess &process, QByteArray &output, const QByteArray &text)
    {
        while (!output.contains(text)) {
            if (!process.waitForReadyRead(30000))
                return false;
            output += process.readAll();
        }
        return true;
    }

    static int finish(QProcess &process, QByteArray *output = nullptr)
    {
        EXPECT_TRUE(process.waitForFinished(30000));
        if (output)
            *output += process.readAll();
        return process.exitCode();
    }

    QTemporaryDir m_tmp;
};

} // namespace

TEST_F(ProgramRun, versionOptionPrintsTheVersion)
{
    auto program = start({QStringLiteral("--version")});
    QByteArray output;
    EXPECT_EQ(finish(*program, &output), 0);
    EXPECT_TRUE(output.contains("2.1.2")) << output.constData();
}

TEST_F(ProgramRun, secondStartRaisesOrOpensInTheFirst)
{
    auto first = start({});
    QByteArray firstOutput;
    ASSERT_TRUE(waitForOutput(*first, firstOutput, "Starting")) << firstOutput.constData();

    auto second = start({});
    EXPECT_EQ(finish(*second), 0);
    EXPECT_TRUE(waitForOutput(*first, firstOutput, "Received application message: \"raise\""))
        << firstOutput.constData();

    auto third = start({QStringLiteral("/tmp/a b.zud")});
    EXPECT_EQ(finish(*third), 0);
    EXPECT_TRUE(waitForOutput(*first, firstOutput, "Received application message: \"open:/tmp/a b.zud\""))
        << firstOutput.constData();

    // Script mode runs in the second process although the first one runs.
    auto script = start({QStringLiteral("--suffixes")});
    QByteArray scriptOutput;
    EXPECT_EQ(finish(*script, &scriptOutput), 2);
    EXPECT_TRUE(scriptOutput.contains("Script job suffixes is not available in this build"))
        << scriptOutput.constData();

    first->terminate();
    first->waitForFinished(30000);
}

TEST_F(ProgramRun, fileArgumentOfTheFirstStartTakesTheMessagePath)
{
    auto first = start({QStringLiteral("--redrawItv"), QStringLiteral("abc"), QStringLiteral("/tmp/c.zud")});
    QByteArray output;
    EXPECT_TRUE(waitForOutput(*first, output, "Received application message: \"open:/tmp/c.zud\""))
        << output.constData();
    EXPECT_TRUE(output.contains("Ignoring illegal redrawItv argument 0")) << output.constData();
    first->terminate();
    first->waitForFinished(30000);
}

TEST_F(ProgramRun, scriptJobsRunInOrderAndEndWithTheFirstFailure)
{
    auto script = start({QStringLiteral("--suffixes"), QStringLiteral("--xovIdx"), QStringLiteral("lib")});
    QByteArray output;
    EXPECT_EQ(finish(*script, &output), 2);
    const qsizetype xov = output.indexOf("Script job xovIdx");
    const qsizetype suffixes = output.indexOf("Script job suffixes");
    EXPECT_GE(xov, 0) << output.constData();
    EXPECT_GT(suffixes, xov) << output.constData();
}
