#include "testpresetrepo.h"

#include <base/files/fileutils.h>
#include <domain/projectdb/dbmanager.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
#include <tests/sqltestsupport.h>

// A child process (this binary, running one of the disabled helpers below) saves or loads a
// large project in a loop and is killed at random moments; after every kill the files must
// be whole. Paths reach the child through the environment.
namespace {

using Lzl::DbManager;

constexpr int MeasurementCount = 100;
constexpr int BlobBytes = 1024 * 1024; // 100 MB in all
constexpr int Kills = 50;

// A project of about 100 MB whose measurements are all named after the marker.
void writeSeed(const QString &path, const QString &marker)
{
    TestPresetRepo repo;
    const auto manager = DbManager::makeTemporaryDbManager(&repo, nullptr);
    QSqlDatabase db = manager->database();
    QSqlQuery query(db);
    db.transaction();
    query.prepare(QStringLiteral(
        "INSERT INTO measurements(name, spk, offset_ms) VALUES (?, randomblob(?), 0)"));
    for (int i = 0; i < MeasurementCount; ++i) {
        query.addBindValue(marker);
        query.addBindValue(BlobBytes);
        ASSERT_TRUE(query.exec());
    }
    db.commit();
    ASSERT_TRUE(manager->writeProject(path));
}

class ProjectFileKillTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        m_seedA = m_dir.filePath(QStringLiteral("a.zprp"));
        m_seedB = m_dir.filePath(QStringLiteral("b.zprp"));
        writeSeed(m_seedA, QStringLiteral("A"));
        writeSeed(m_seedB, QStringLiteral("B"));
    }

    // Starts the helper, waits until it has done its work once, then kills it at a random
    // moment within the next few of its rounds.
    void runAndKill(const QString &helper, const QString &target, QRandomGenerator &random)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZK_KILL_SEED_A"), m_seedA);
        env.insert(QStringLiteral("ZK_KILL_SEED_B"), m_seedB);
        env.insert(QStringLiteral("ZK_KILL_TARGET"), target);
        env.insert(QStringLiteral("ZKS_APPDATA_DIR"), m_dir.filePath(QStringLiteral("appdata")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=ProjectFileKillChild.") + helper});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        while (!output.contains("round done")) {
            ASSERT_TRUE(child.waitForReadyRead(600000)) << "helper never finished a round";
            output += child.readAllStandardOutput();
        }
        QThread::msleep(random.bounded(1, 1500));
        child.kill(); // SIGKILL
        child.waitForFinished();
    }

    // "A", "B" or "" (empty), or a text saying what is wrong.
    QString contentMarker(const QString &path)
    {
        const QString check = integrity(path);
        if (check != QStringLiteral("ok"))
            return QStringLiteral("integrity: ") + check;
        TestPresetRepo repo;
        const auto probe = DbManager::makeTemporaryDbManager(&repo, nullptr);
        if (!probe->readProject(path))
            return QStringLiteral("does not load");
        QSqlQuery query(probe->database());
        query.exec(
            QStringLiteral("SELECT count(*), count(DISTINCT name), max(name) FROM measurements"));
        query.next();
        const int count = query.value(0).toInt();
        if (count == 0)
            return QString();
        if (count != MeasurementCount || query.value(1).toInt() != 1)
            return QStringLiteral("mixed: %1 rows").arg(count);
        return query.value(2).toString();
    }

    QString m_seedA;
    QString m_seedB;
};

TEST_F(ProjectFileKillTest, killedSaveLeavesOldOrNewFile)
{
    const QString target = m_dir.filePath(QStringLiteral("target.zprp"));
    QRandomGenerator random(38);
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(kill);
        runAndKill(QStringLiteral("DISABLED_saveForever"), target, random);
        const QString marker = contentMarker(target);
        EXPECT_TRUE(marker == u"A" || marker == u"B") << marker.toStdString();
    }
    TestPresetRepo repo;
    const auto saver = DbManager::makeTemporaryDbManager(&repo, nullptr);
    ASSERT_TRUE(saver->writeProject(target));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("target.zprp*")}),
              QStringList{QStringLiteral("target.zprp")});
}

TEST_F(ProjectFileKillTest, killedLoadLeavesWorkingProjectWhole)
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("appdata")));
    QRandomGenerator random(83);
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(kill);
        runAndKill(QStringLiteral("DISABLED_loadForever"), QString(), random);
        const QString marker = contentMarker(m_dir.filePath(QStringLiteral("appdata/project")));
        EXPECT_TRUE(marker.isEmpty() || marker == u"A" || marker == u"B") << marker.toStdString();
    }
}

// Helpers run only in the child; each prints a line after its first round.
TEST(ProjectFileKillChild, DISABLED_saveForever)
{
    TestPresetRepo repo;
    const QString target = qEnvironmentVariable("ZK_KILL_TARGET");
    const auto a = DbManager::makeReadonlyDbManager(&repo, qEnvironmentVariable("ZK_KILL_SEED_A"));
    const auto b = DbManager::makeReadonlyDbManager(&repo, qEnvironmentVariable("ZK_KILL_SEED_B"));
    for (int round = 0;; ++round) {
        ASSERT_TRUE((round % 2 ? b : a)->writeProject(target));
        if (round == 0)
            std::puts("round done"), std::fflush(stdout);
    }
}

TEST(ProjectFileKillChild, DISABLED_loadForever)
{
    Lzk::setAppDataDirFromEnvironment();
    TestPresetRepo repo;
    const auto working = DbManager::makeProjectDbManager(&repo, nullptr);
    for (int round = 0;; ++round) {
        ASSERT_TRUE(working->readProject(
            qEnvironmentVariable(round % 2 ? "ZK_KILL_SEED_B" : "ZK_KILL_SEED_A")));
        if (round == 0)
            std::puts("round done"), std::fflush(stdout);
    }
}

} // namespace
